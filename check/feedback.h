#pragma once

#include "check/runner.h"
#include "check/taskfile.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// What a hypothesis about a failing case rests on: a wrong rule of the practice under which the
// program would pass, or a shape of the run that often explains a failure.
enum class FeedbackKind { rule, shape };

// One hypothesis on why a case fails. id: the practice's rule id ("jumppos-at-zero") or the
// shape's ("no-stop", "read-before-set", "store-into-code", "jump-limit"), as the JSON report
// gives it; text: the same in the teacher's words, for the other reports.
struct Feedback {
    FeedbackKind kind = FeedbackKind::shape;
    std::string_view id;
    std::string text;

    friend bool operator==(const Feedback&, const Feedback&) = default;
};

// "rule" or "shape".
std::string_view feedbackKindName(FeedbackKind kind);

// Why case k of the task seems to fail, given the program and how the plain run of each case
// went (outcomes, in the task's order, from runCells with each case's presets). First each
// wrong rule under which case k would pass and every case that passes would run exactly as it
// does (a rule that changes the passing cases too is a coincidence, not the learner's slip), in
// the practice's order of rules; then the shapes case k's run shows, in the order no-stop,
// read-before-set (each cell once, ascending), store-into-code (likewise), jump-limit. Empty
// when the case passes. Runs the program again, under each rule and once watched, so it is for
// failing cases alone.
std::vector<Feedback> feedbackFor(const ProgramCells& program, const Task& task, std::size_t k,
                                  std::span<const RunOutcome> outcomes);

} // namespace kestrix
