#pragma once

#include "practice/practice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// A learner's prediction for one step, as the answers file holds it.
struct Answer {
    int step = 0; // the step's number: 1, 2, ... in run order
    Prediction prediction;

    friend bool operator==(const Answer&, const Answer&) = default;
};

// The answers file's heading row: step,accu1,pc,cell,cell_text.
inline constexpr std::string_view answersHeading = "step,accu1,pc,cell,cell_text";

// Bytes that are no answers file, or answers that do not fit the practice; what() is the text
// the user is shown ("line 3: ..."), in UTF-8.
class AnswersError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A word as a learner writes it, in a field of the answers file or of the practice: eight '0'/'1'
// characters, or a decimal number from 0 to 255. Nothing for any other text.
std::optional<std::uint8_t> readWord(std::string_view text);

// The rows of an answers file: the heading row, then one row per prediction (lines end in LF
// or CR LF; empty lines at the end are allowed). Words as readWord reads them, cell a decimal 0
// to 7, cell and cell_text empty for no store. Throws AnswersError for anything else, for a
// cell_text without a cell and for a step given twice.
std::vector<Answer> readAnswers(std::string_view bytes);

// The answers file of these predictions, as Export writes it: the heading, then a row per
// answer, words as eight '0'/'1' characters, lines ending in LF.
std::string writeAnswers(std::span<const Answer> answers);

// The practice's marked predictions, in step order, as answers.
std::vector<Answer> answersOf(const Practice& practice);

// Marks every answer in the practice. Throws AnswersError, marking nothing, when an answer names
// a step the practice does not have (one past its last, or the instruction that crashes).
void markAnswers(Practice& practice, std::span<const Answer> answers);

// A practice's marks for kestrix-check practice: the program's name (UTF-8) and, for each
// marked step, its right and wrong fields; the named rules with the steps they explain; the score.
// As JSON: {"program", "steps": [{"step", "right", "wrong"}], "rules": [{"id", "steps"}],
// "score": {"fields_right", "fields", "steps_right", "steps"}}.
std::string practiceJson(const Practice& practice, std::string_view program);
// The same as text for a person: a line per step, the named rules with their wording, the score.
std::string practiceText(const Practice& practice);

} // namespace kestrix
