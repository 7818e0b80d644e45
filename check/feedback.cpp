#include "feedback.h"

#include "check/mark.h"
#include "cpu/instructions.h"
#include "cpu/registers.h"
#include "practice/rules.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kestrix {

namespace {

// How a teacher reads each wrong rule as the cause: the condition the program relies on, and
// where to look. In the practice's order of rules.
struct RuleWords {
    WrongRule rule;
    std::string_view words;
};

constexpr std::array<RuleWords, wrongRules.size()> ruleWords{{
    {WrongRule::loadImmediate,
     "passes only if LOAD took its address part as the number: look at what each LOAD loads"},
    {WrongRule::storeCopiesBack,
     "passes only if STORE copied the cell into ACCU1: look at which way each STORE copies"},
    {WrongRule::addStores,
     "passes only if ADD put the sum into its cell: look at where the sum goes"},
    {WrongRule::pcStays,
     "passes only if the PC stayed on a jump that is not taken: look at what follows each jump"},
    {WrongRule::jumpposAtZero, "passes only if JUMPPOS also jumped at 0: look at the condition"},
    {WrongRule::subNegative,
     "passes only if SUB went below 0 and came round from 255: look at SUB when the cell holds "
     "the larger number"},
    {WrongRule::mulNoSaturate,
     "passes only if MUL went past 255 and came round from 0: look at MUL with a large product"},
    {WrongRule::jumpAfterAddress,
     "passes only if a jump went to the cell after its address: look at each jump's address"},
}};

static_assert([] {
    for (std::size_t i = 0; i < ruleWords.size(); ++i) {
        if (ruleWords[i].rule != wrongRules[i].rule) {
            return false;
        }
    }
    return true;
}());

// Operation::none is the last.
constexpr std::size_t operationCount = static_cast<std::size_t>(Operation::none) + 1;

// The operations whose step each rule changes, in the practice's order of rules: a run that
// executes none of them runs the same under the rule.
constexpr std::array<std::array<Operation, 4>, wrongRules.size()> changedOperations{{
    {Operation::load, Operation::load, Operation::load, Operation::load},
    {Operation::store, Operation::store, Operation::store, Operation::store},
    {Operation::add, Operation::add, Operation::add, Operation::add},
    {Operation::jumpzero, Operation::jumppos, Operation::jumpfull, Operation::jumpfull},
    {Operation::jumppos, Operation::jumppos, Operation::jumppos, Operation::jumppos},
    {Operation::sub, Operation::sub, Operation::sub, Operation::sub},
    {Operation::mul, Operation::mul, Operation::mul, Operation::mul},
    {Operation::jump, Operation::jumpzero, Operation::jumppos, Operation::jumpfull},
}};

constexpr std::string_view noStop = "no-stop";
constexpr std::string_view readBeforeSet = "read-before-set";
constexpr std::string_view storeIntoCode = "store-into-code";
constexpr std::string_view jumpLimit = "jump-limit";

// The text of a cell that nothing has been put into (or an empty text, read as 0).
constexpr std::string_view emptyCell = "00000000";

// Follows the plain run of a failing case for the shapes that explain failures.
class ShapeWatcher : public RunWatcher {
public:
    explicit ShapeWatcher(const CellPresets& presets) {
        for (std::size_t i = 0; i < presets.size(); ++i) {
            preset_[i] = presets[i].has_value();
        }
        set_ = preset_;
    }

    void instructionEnded(const MachineState& state, int cell, int storedCell,
                          bool /*jumped*/) override {
        const auto here = static_cast<std::size_t>(cell);
        if (stored_[here]) {
            intoCode_[here] = true;
        }
        // Once the run executes data (a cell it stored into or one the case preset), what the
        // data's instructions read says nothing of the program's own reads.
        derailed_ = derailed_ || stored_[here] || preset_[here];
        const Word& cir = state.word(Register::cir);
        if (!cir.isNormal()) {
            oddInstruction_ = true;
        } else if (const Instruction* ran = instructionsByValue[cir.value() >> 4]) {
            ran_[static_cast<std::size_t>(ran->operation)] = true;
        }
        if (!derailed_ && cir.isNormal()) {
            const Instruction* instruction = instructionsByValue[cir.value() >> 4];
            const int address = cir.value() & 15;
            if (instruction != nullptr && readsOperand(instruction->operation) &&
                address < cellCount) {
                const auto read = static_cast<std::size_t>(address);
                // The cell holds what it held before this instruction: none of these writes it.
                const std::string_view text = state.cell(address);
                if (!set_[read] && (text.empty() || text == emptyCell)) {
                    unset_[read] = true;
                }
            }
        }
        if (storedCell >= 0) {
            stored_[static_cast<std::size_t>(storedCell)] = true;
            set_[static_cast<std::size_t>(storedCell)] = true;
        }
    }

    // Whether the run executed one of these operations, or a text that is no word, which the
    // cycle may still take for any instruction.
    bool ranAnyOf(const std::array<Operation, 4>& operations) const {
        return oddInstruction_ ||
               std::any_of(operations.begin(), operations.end(), [this](Operation operation) {
                   return ran_[static_cast<std::size_t>(operation)];
               });
    }
    const std::array<bool, cellCount>& readBeforeSet() const { return unset_; }
    const std::array<bool, cellCount>& storedIntoCode() const { return intoCode_; }

private:
    static bool readsOperand(Operation operation) {
        return operation == Operation::load || operation == Operation::add ||
               operation == Operation::sub || operation == Operation::mul ||
               operation == Operation::div;
    }

    std::array<bool, cellCount> preset_{};   // preset by the case
    std::array<bool, cellCount> set_{};      // preset by the case, or stored into by the run
    std::array<bool, cellCount> stored_{};   // stored into by the run so far
    std::array<bool, cellCount> unset_{};    // read while empty and never set
    std::array<bool, cellCount> intoCode_{}; // stored into, then run as an instruction
    bool derailed_ = false;                  // data has run as instructions
    std::array<bool, operationCount> ran_{}; // by Operation
    bool oddInstruction_ = false;
};

// Whether two runs left the machine alike and ended alike.
bool sameRun(const RunOutcome& a, const RunOutcome& b) {
    return a.end == b.end && a.message == b.message && a.instructions == b.instructions &&
           a.jumps == b.jumps && a.registers == b.registers && a.cells == b.cells &&
           a.changed == b.changed;
}

Feedback shape(std::string_view id, std::string text) {
    return {FeedbackKind::shape, id, std::move(text)};
}

} // namespace

std::string_view feedbackKindName(FeedbackKind kind) {
    return kind == FeedbackKind::rule ? "rule" : "shape";
}

std::vector<Feedback> feedbackFor(const ProgramCells& program, const Task& task, std::size_t k,
                                  std::span<const RunOutcome> outcomes) {
    std::vector<Feedback> found;
    const TaskCase& c = task.cases[k];
    const RunOutcome& outcome = outcomes[k];
    if (failures(c, outcome).empty()) {
        return found;
    }
    ShapeWatcher watcher(c.presets);
    runCells(program, c.presets, CycleChange::none, &watcher);
    for (std::size_t i = 0; i < wrongRules.size(); ++i) {
        const WrongRuleInfo& wrong = wrongRules[i];
        if (!watcher.ranAnyOf(changedOperations[i])) {
            continue;
        }
        // A learner holding the rule would expect the program to pass every case, the failing
        // one first; the cases that pass must run as they do, or the rule only passes them by
        // chance.
        bool explains = true;
        for (std::size_t n = 0; n < task.cases.size() && explains; ++n) {
            const std::size_t other = n == 0 ? k : (n <= k ? n - 1 : n);
            const TaskCase& any = task.cases[other];
            const RunOutcome underRule = runCells(program, any.presets, wrong.change, nullptr);
            explains = failures(any, underRule).empty() &&
                       (other == k || !failures(any, outcomes[other]).empty() ||
                        sameRun(underRule, outcomes[other]));
        }
        if (explains) {
            found.push_back({FeedbackKind::rule, wrong.id, std::string(ruleWords[i].words)});
        }
    }

    if (outcome.end == RunEnd::endOfStore && c.end != RunEnd::endOfStore) {
        found.push_back(shape(noStop, "STOP is never reached: the run goes on past the last cell"));
    }
    for (std::size_t i = 0; i < cellKeys.size(); ++i) {
        if (watcher.readBeforeSet()[i]) {
            found.push_back(shape(readBeforeSet,
                                  std::string(cellKeys[i]) + " is read before anything sets it"));
        }
    }
    for (std::size_t i = 0; i < cellKeys.size(); ++i) {
        if (watcher.storedIntoCode()[i]) {
            found.push_back(shape(storeIntoCode, "a STORE writes into " + std::string(cellKeys[i]) +
                                                     ", which then runs as an instruction"));
        }
    }
    if (outcome.end == RunEnd::crash && outcome.message == infiniteIterationMessage &&
        c.message != outcome.message) {
        found.push_back(shape(jumpLimit, "the jump limit is reached: a loop that never ends"));
    }
    return found;
}

} // namespace kestrix
