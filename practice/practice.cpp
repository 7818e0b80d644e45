#include "practice.h"

#include "cpu/instructions.h"
#include "cpu/wordtext.h"

#include <algorithm>

namespace kestrix {

namespace {

class NoSteps : public CycleFrontEnd {
public:
    bool stepmode() override { return false; }
    void showstep(std::string_view) override {}
};

// Hands each instruction's end on to the practice as it records the run.
template <class Ended> class Recorder : public CycleObserver {
public:
    explicit Recorder(Ended ended) : ended_(std::move(ended)) {}
    void instructionEnded(int cell, int storedCell, bool jumped) override {
        ended_(cell, storedCell, jumped);
    }

private:
    Ended ended_;
};

// The normal-form text of a value, from the machine's shared table: valid for ever.
std::string_view wordText(std::uint8_t value) {
    Word word;
    word.setNormal(value);
    return word.text();
}

// A prediction with its empty fields filled in from the machine before the instruction.
Outcome resolved(const PracticeStep& step, const Prediction& prediction) {
    Outcome out;
    out.accu1 = prediction.accu1 ? wordText(*prediction.accu1)
                                 : step.registers[static_cast<std::size_t>(Register::accu1)];
    out.pc = prediction.pc ? wordText(*prediction.pc)
                           : step.registers[static_cast<std::size_t>(Register::pc)];
    if (prediction.cell && *prediction.cell >= 0 && *prediction.cell < cellCount) {
        out.cell = *prediction.cell;
        out.cellText = prediction.cellText ? wordText(*prediction.cellText)
                                           : step.cells[static_cast<std::size_t>(out.cell)];
    } else if (prediction.cell) {
        out.cell = *prediction.cell; // no cell at all: wrong whatever the instruction does
    }
    return out;
}

// Field by field; the cell's text is right only in the right cell.
std::array<bool, 4> compare(const Outcome& predicted, const Outcome& actual) {
    const bool cell = predicted.cell == actual.cell;
    return {predicted.accu1 == actual.accu1, predicted.pc == actual.pc, cell,
            cell && predicted.cellText == actual.cellText};
}

bool sameInEveryField(const Outcome& a, const Outcome& b) {
    const std::array<bool, 4> right = compare(a, b);
    return std::all_of(right.begin(), right.end(), [](bool r) { return r; });
}

} // namespace

bool StepMark::allRight() const {
    return fieldsRight() == static_cast<int>(right.size());
}

int StepMark::fieldsRight() const {
    return static_cast<int>(std::count(right.begin(), right.end(), true));
}

std::string_view Practice::keep(std::string_view text) {
    // A text is kept as a reader is shown it: a long one cut (cpu/wordtext.h). The cycle reads
    // no more of a text than its first eight characters and whether it is a word, and every
    // prediction is a word, so the cut changes no outcome and no mark, and a program of long
    // texts costs a practice little.
    const std::string cut = cutText(text);
    if (const auto found = textIndex_.find(cut); found != textIndex_.end()) {
        return texts_[found->second];
    }
    const std::string& kept = texts_.emplace_back(cut);
    textIndex_.emplace(kept, texts_.size() - 1);
    return kept;
}

Practice::Practice(const ProgramCells& program) {
    MachineState state;
    loadCells(state, program);
    // A word in normal form is its shared text; any other is kept once.
    const auto view = [this](const Word& word) {
        return word.isNormal() ? word.text() : keep(word.text());
    };
    struct Snapshot {
        std::array<std::string_view, registerCount> registers;
        std::array<std::string_view, cellCount> cells;
        int cell = 0;
        int storedCell = -1;
        bool jumped = false;
    };
    std::vector<Snapshot> after;
    const auto snapshot = [&](int cell, int storedCell, bool jumped) {
        Snapshot s{{}, {}, cell, storedCell, jumped};
        for (std::size_t r = 0; r < registerCount; ++r) {
            s.registers[r] = view(state.word(static_cast<Register>(r)));
        }
        for (int i = 0; i < cellCount; ++i) {
            s.cells[static_cast<std::size_t>(i)] = view(state.cellWord(i));
        }
        after.push_back(s);
    };
    // The fresh machine as run() starts it: CU and PC at 0, which they are already.
    snapshot(0, -1, false);
    NoSteps noSteps;
    Recorder recorder(snapshot);
    const RunResult result = run(state, noSteps, &recorder);
    end_ = result.end;
    message_ = result.message;

    std::size_t count = after.size() - 1;
    if ((end_ == RunEnd::crash || end_ == RunEnd::divisionError) && count > 0) {
        // An instruction that crashed left PC on its own cell; a fetch that crashed found PC
        // naming no cell, after the last instruction that ran.
        MachineState last;
        last.setReg(Register::mar, after.back().registers[static_cast<std::size_t>(Register::pc)]);
        if (fetchedCell(last) >= 0) {
            --count;
        }
    }
    int jumps = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Snapshot& before = after[i];
        const Snapshot& next = after[i + 1];
        PracticeStep step;
        step.number = static_cast<int>(i) + 1;
        step.cell = next.cell;
        step.jumpsBefore = jumps;
        step.registers = before.registers;
        step.cells = before.cells;
        step.instruction = before.cells[static_cast<std::size_t>(next.cell)];
        step.name = instructionName(operationCode(step.instruction));
        step.address = addressPart(step.instruction);
        step.truth.accu1 = next.registers[static_cast<std::size_t>(Register::accu1)];
        step.truth.pc = next.registers[static_cast<std::size_t>(Register::pc)];
        step.truth.cell = next.storedCell;
        if (next.storedCell >= 0) {
            step.truth.cellText = next.cells[static_cast<std::size_t>(next.storedCell)];
        }
        jumps += next.jumped ? 1 : 0;
        steps_.push_back(step);
    }

    // What each rule makes of each instruction, worked out by the one cycle with that rule
    // changed, from the true machine before it.
    underRules_.resize(steps_.size());
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const PracticeStep& step = steps_[i];
        for (const WrongRuleInfo& info : wrongRules) {
            MachineState machine;
            for (std::size_t r = 0; r < registerCount; ++r) {
                machine.setReg(static_cast<Register>(r), step.registers[r]);
            }
            for (int c = 0; c < cellCount; ++c) {
                machine.setCell(c, step.cells[static_cast<std::size_t>(c)]);
            }
            const InstructionResult ran = runInstruction(machine, step.jumpsBefore, info.change);
            Outcome& out = underRules_[i][static_cast<std::size_t>(info.rule)];
            out.accu1 = view(machine.word(Register::accu1));
            out.pc = view(machine.word(Register::pc));
            out.cell = ran.storedCell;
            if (ran.storedCell >= 0) {
                out.cellText = view(machine.cellWord(ran.storedCell));
            }
            if (ran.end == RunEnd::crash || ran.end == RunEnd::divisionError) {
                out.ending = ran.message;
            }
        }
    }
    marks_.resize(steps_.size());
}

const Outcome& Practice::underRule(std::size_t i, WrongRule wrong) const {
    return underRules_.at(i)[static_cast<std::size_t>(wrong)];
}

const StepMark& Practice::mark(std::size_t i, const Prediction& prediction) {
    const PracticeStep& step = steps_.at(i);
    const Outcome predicted = resolved(step, prediction);
    StepMark mark{i, prediction, compare(predicted, step.truth), {}};
    if (!mark.allRight()) {
        for (const WrongRuleInfo& info : wrongRules) {
            const Outcome& under = underRule(i, info.rule);
            if (under.ending.empty() && sameInEveryField(predicted, under)) {
                mark.explainedBy.push_back(info.rule);
            }
        }
    }
    marks_[i] = std::move(mark);
    return *marks_[i];
}

const StepMark* Practice::markOf(std::size_t i) const {
    return marks_.at(i) ? &*marks_[i] : nullptr;
}

std::vector<const StepMark*> Practice::marks() const {
    std::vector<const StepMark*> marked;
    for (const std::optional<StepMark>& mark : marks_) {
        if (mark) {
            marked.push_back(&*mark);
        }
    }
    return marked;
}

std::vector<NamedRule> Practice::namedRules() const {
    std::vector<NamedRule> named;
    for (const WrongRuleInfo& info : wrongRules) {
        NamedRule rule{info.rule, {}, 0, std::nullopt};
        for (const StepMark* mark : marks()) {
            const auto& by = mark->explainedBy;
            if (std::find(by.begin(), by.end(), info.rule) != by.end()) {
                rule.steps.push_back(mark->step);
            }
        }
        if (rule.steps.size() < 2) {
            continue;
        }
        rule.namedAt = rule.steps[1];
        for (std::size_t j = rule.namedAt + 1; j < steps_.size(); ++j) {
            const Outcome& under = underRule(j, info.rule);
            if (!under.ending.empty() || !sameInEveryField(under, steps_[j].truth)) {
                rule.counterExample = CounterExample{j, under};
                break;
            }
        }
        named.push_back(std::move(rule));
    }
    return named;
}

Score Practice::score() const {
    Score score;
    for (const StepMark* mark : marks()) {
        score.fieldsRight += mark->fieldsRight();
        score.fields += static_cast<int>(mark->right.size());
        score.stepsRight += mark->allRight() ? 1 : 0;
        ++score.steps;
    }
    return score;
}

std::string Practice::stepsText(const NamedRule& named) const {
    const std::vector<std::size_t>& indices = named.steps;
    const std::span<const PracticeStep> steps = steps_;
    std::string out = indices.size() == 1 ? "step " : "steps ";
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (k > 0) {
            out += k + 1 == indices.size() ? " and " : ", ";
        }
        out += std::to_string(steps[indices[k]].number);
    }
    return out;
}

std::string Practice::endText() const {
    if (end_ != RunEnd::crash && end_ != RunEnd::divisionError) {
        return {};
    }
    std::string sentence(ending(end_).sentence);
    if (ending(end_).showsMessage) {
        sentence += " (" + std::string(message_) + ")";
    }
    return (steps_.empty() ? std::string("At the first instruction")
                           : "After step " + std::to_string(steps_.back().number)) +
           ": " + sentence + ". The practice ends there.";
}

std::string Practice::summary() const {
    const Score s = score();
    std::string out = "Instructions right: " + std::to_string(s.stepsRight) + " of " +
                      std::to_string(s.steps) + ". Fields right: " + std::to_string(s.fieldsRight) +
                      " of " + std::to_string(s.fields) + ".\n";
    for (const NamedRule& named : namedRules()) {
        const WrongRuleInfo& info = rule(named.rule);
        out += "You seem to think: " + std::string(info.belief) + " (" + stepsText(named) + ")\n";
        out += "In fact: " + std::string(info.truth) + "\n";
    }
    const std::string ended = endText();
    out += ended.empty() ? "" : ended + "\n";
    return out;
}

} // namespace kestrix
