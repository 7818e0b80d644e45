#pragma once

#include "cpu/endings.h"
#include "cpu/machine.h"
#include "practice/rules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrix {

// The fields a learner predicts for each instruction, in the order of the answers file's columns
// and of the reports.
enum class Field : std::uint8_t { accu1, pc, cell, cellText };
inline constexpr std::array<Field, 4> predictedFields{Field::accu1, Field::pc, Field::cell,
                                                      Field::cellText};
inline constexpr std::array<std::string_view, 4> fieldNames{"accu1", "pc", "cell", "cell_text"};

// As the answers file's heading and the JSON reports name it: "accu1" ... "cell_text".
constexpr std::string_view fieldName(Field field) {
    return fieldNames[static_cast<std::size_t>(field)];
}

// What a learner predicts an instruction will leave. A field left empty is a prediction too:
// ACCU1 or PC unchanged, no store (no cell), or the stored cell keeping its text (a cell without
// a cellText).
struct Prediction {
    std::optional<std::uint8_t> accu1;
    std::optional<std::uint8_t> pc;
    std::optional<int> cell; // the cell a store writes into, 0 to 7
    std::optional<std::uint8_t> cellText;

    friend bool operator==(const Prediction&, const Prediction&) = default;
};

// What an instruction leaves in the four fields: really, or as a wrong rule would have it. The
// views point into the practice's own texts and stay valid while it lives.
struct Outcome {
    std::string_view accu1;
    std::string_view pc;
    int cell = -1;             // the cell stored into, whether or not its text changed; -1: none
    std::string_view cellText; // that cell's text after the store; empty for no store
    // A wrong rule's outcome only: the crash message or "Division by zero" when under the rule
    // the instruction would end the run there; empty otherwise.
    std::string_view ending;
};

// One instruction the learner predicts, as the practice shows it before the prediction.
struct PracticeStep {
    int number = 0; // 1, 2, ... in run order, as kestrix-check trace numbers its rows
    int cell = 0;   // the cell the instruction comes from
    int jumpsBefore = 0;
    // The machine before the instruction: registers in Register order, cells m0 to m7.
    std::array<std::string_view, registerCount> registers;
    std::array<std::string_view, cellCount> cells;
    std::string_view instruction; // the cell's text, which CIR takes
    std::string_view name;        // "LOAD" ... "STOP", or "no instruction"
    std::string_view address;     // its address part
    Outcome truth;                // what the instruction really leaves
};

// A prediction marked against the truth.
struct StepMark {
    std::size_t step = 0; // index in Practice::steps()
    Prediction prediction;
    std::array<bool, 4> right{}; // by Field
    // The wrong rules whose outcome from the true state before equals the prediction in every
    // field, in wrongRules order; always empty for a right prediction.
    std::vector<WrongRule> explainedBy;

    bool allRight() const;
    int fieldsRight() const;
};

// What a named rule would do with a later instruction, beside what it really does.
struct CounterExample {
    std::size_t step = 0; // index in Practice::steps(); its truth is the real outcome
    Outcome underRule;
};

// A wrong rule the learner seems to hold: it explains two or more of their wrong predictions.
struct NamedRule {
    WrongRule rule;
    std::vector<std::size_t> steps; // the marked steps it explains (indices), ascending
    std::size_t namedAt = 0;        // the second of them: from there on the rule is named
    // The first instruction after namedAt on which the rule and the processor part, if any: a
    // rule that agrees with the processor there shows the learner nothing.
    std::optional<CounterExample> counterExample;
};

struct Score {
    int fieldsRight = 0;
    int fields = 0; // four a marked step
    int stepsRight = 0;
    int steps = 0; // the steps marked

    friend bool operator==(const Score&, const Score&) = default;
};

// A practice on a copy of a program: the program run straight through on a fresh machine (every
// text "00000000", then the program's cells), as Run and kestrix-check trace run it, cut into the
// instructions a learner predicts. An instruction that crashes or divides by zero ends the
// practice and is not one of them; end() and message() tell it.
//
// Every text is kept once, however many steps show it (a program's cells may hold long texts),
// and the steps' views point into those texts: a practice can be moved but not copied.
class Practice {
public:
    explicit Practice(const ProgramCells& program);
    Practice(Practice&&) = default;
    Practice& operator=(Practice&&) = default;
    Practice(const Practice&) = delete;
    Practice& operator=(const Practice&) = delete;

    std::span<const PracticeStep> steps() const { return steps_; }

    // How the run ends after the last step: stop, endOfStore, crash or divisionError, and for
    // the last two the message (empty otherwise), which ends the practice.
    RunEnd end() const { return end_; }
    std::string_view message() const { return message_; }

    // What the wrong rule makes of step i's instruction from the true state before it.
    const Outcome& underRule(std::size_t i, WrongRule wrong) const;

    // Marks a prediction for step i, replacing an earlier one for it, and returns its mark.
    const StepMark& mark(std::size_t i, const Prediction& prediction);
    // Step i's mark, nullptr while it has none.
    const StepMark* markOf(std::size_t i) const;
    // The marks in step order.
    std::vector<const StepMark*> marks() const;

    // The rules that explain two or more wrong predictions so far, in wrongRules order. A single
    // slip is never named.
    std::vector<NamedRule> namedRules() const;
    Score score() const;
    // The score and the named rules with what each should be, in a few sentences for the learner.
    std::string summary() const;
    // How a crash or a division by zero ends the practice, in a sentence: "After step 3: The
    // processor crashed (Memory address out of range!). The practice ends there."; empty when
    // the run ends by STOP or at the end of the store.
    std::string endText() const;
    // The steps a named rule explains, in words: "steps 2 and 4", "steps 2, 4 and 7".
    std::string stepsText(const NamedRule& named) const;

private:
    // Keeps a text once and gives its view, valid for the practice's life.
    std::string_view keep(std::string_view text);

    // Every text once; a deque, so that keeping more never moves those kept.
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, std::size_t> textIndex_;
    std::vector<PracticeStep> steps_;
    // underRule by step, then in WrongRule order.
    std::vector<std::array<Outcome, wrongRules.size()>> underRules_;
    std::vector<std::optional<StepMark>> marks_;
    RunEnd end_ = RunEnd::stop;
    std::string_view message_;
};

} // namespace kestrix
