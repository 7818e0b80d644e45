#include "feedback.h"

#include "check/mark.h"
#include "cpu/instructions.h"
#include "cpu/registers.h"
#include "practice/rules.h"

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

constexpr std::string_view noStop = "no-stop";
constexpr std::string_view readBeforeSet = "read-before-set";
constexpr std::string_view storeIntoCode = "store-into-code";
constexpr std::string_view jumpLimit = "jump-limit";

// The text a cell holds when nothing has been put into it.
constexpr std::string_view emptyCell = "00000000";

// Follows the plain run of a failing case for the shapes that explain failures.
class ShapeWatcher : public RunWatcher {
public:
    explicit ShapeWatcher(const CellPresets& presets) {
        for (std::size_t i = 0; i < presets.size(); ++i) {
            set_[i] = presets[i].has_value();
        }
    }

    void instructionEnded(const MachineState& state, int cell, int storedCell,
                          bool /*jumped*/) override {
        const auto here = static_cast<std::size_t>(cell);
        if (stored_[here]) {
            intoCode_[here] = true;
        }
        const Word& cir = state.word(Register::cir);
        if (cir.isNormal()) {
            const Instruction* instruction = instructionsByValue[cir.value() >> 4];
            const int address = cir.value() & 15;
            if (instruction != nullptr && readsOperand(instruction->operation) &&
                address < cellCount) {
                const auto read = static_cast<std::size_t>(address);
                // The cell holds what it held before this instruction: none of these writes it.
                if (!set_[read] && state.cell(address) == emptyCell) {
                    unset_[read] = true;
                }
            }
        }
        if (storedCell >= 0) {
            stored_[static_cast<std::size_t>(storedCell)] = true;
            set_[static_cast<std::size_t>(storedCell)] = true;
        }
    }

    const std::array<bool, cellCount>& readBeforeSet() const { return unset_; }
    const std::array<bool, cellCount>& storedIntoCode() const { return intoCode_; }

private:
    static bool readsOperand(Operation operation) {
        return operation == Operation::load || operation == Operation::add ||
               operation == Operation::sub || operation == Operation::mul ||
               operation == Operation::div;
    }

    std::array<bool, cellCount> set_{};      // preset by the case, or stored into by the run
    std::array<bool, cellCount> stored_{};   // stored into by the run so far
    std::array<bool, cellCount> unset_{};    // read while empty and never set
    std::array<bool, cellCount> intoCode_{}; // stored into, then run as an instruction
};

Feedback shape(std::string_view id, std::string text) {
    return {FeedbackKind::shape, id, std::move(text)};
}

} // namespace

std::string_view feedbackKindName(FeedbackKind kind) {
    return kind == FeedbackKind::rule ? "rule" : "shape";
}

std::vector<Feedback> feedbackFor(const ProgramCells& program, const TaskCase& c,
                                  const RunOutcome& outcome) {
    std::vector<Feedback> found;
    if (failures(c, outcome).empty()) {
        return found;
    }
    for (std::size_t i = 0; i < wrongRules.size(); ++i) {
        const WrongRuleInfo& wrong = wrongRules[i];
        if (failures(c, runCells(program, c.presets, wrong.change, nullptr)).empty()) {
            found.push_back({FeedbackKind::rule, wrong.id, std::string(ruleWords[i].words)});
        }
    }

    if (outcome.end == RunEnd::endOfStore && c.end != RunEnd::endOfStore) {
        found.push_back(shape(noStop, "STOP is never reached: the run goes on past the last cell"));
    }
    ShapeWatcher watcher(c.presets);
    runCells(program, c.presets, CycleChange::none, &watcher);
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
