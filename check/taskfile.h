#pragma once

#include "cpu/endings.h"
#include "cpu/machine.h"

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// One [[case]] of a task: presets over the program's cells and what the run must leave.
struct TaskCase {
    std::string name; // UTF-8, as the task file has it
    std::array<std::optional<WordText>, cellCount> presets;
    std::array<std::optional<WordText>, cellCount> cells;
    std::array<std::optional<WordText>, registerCount> registers; // in Register order
    std::optional<RunEnd> end;
    std::optional<WordText> message;         // empty: the run ends with no message
    std::optional<std::vector<int>> changed; // ascending
    std::optional<int> maxInstructions;
    int points = 1;      // what passing the case is worth
    bool hidden = false; // shown to the teacher, not in a learner's report
};

// A task file: an optional title, whether to give feedback, and one or more cases.
struct Task {
    std::string title; // UTF-8; empty when the file has none
    // Whether a failing case's report says why it seems to fail (feedback = false turns it off;
    // so does kestrix-check's --no-feedback).
    bool feedback = true;
    std::vector<TaskCase> cases;
};

// A task file that cannot be used; what() is "FILE:LINE:COLUMN: what is wrong", naming the
// offending key or value, in UTF-8.
class TaskError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most a task file may hold; a task is a few kilobytes.
inline constexpr std::size_t taskFileCapacity = 1024 * 1024;

// Reads and checks a task file. Throws TaskError, also when the file cannot be read; anything
// but a regular file is refused unopened, with "Cannot open file <path>".
Task readTask(const QString& path);
// The same for a task's text; fileName is what the messages call the file.
Task parseTask(std::string_view text, std::string_view fileName);

} // namespace kestrix
