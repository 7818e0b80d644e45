#pragma once

#include "check/runner.h"
#include "check/taskfile.h"

#include <QString>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kestrix {

struct CaseResult {
    std::string name;                 // the case's name, UTF-8
    std::vector<std::string> reasons; // why it failed, in the teacher's words; none: passed
    bool passed() const { return reasons.empty(); }
};

// One program marked against every case of a task.
struct ProgramResult {
    std::string program; // its path as given, UTF-8
    std::string error;   // the file's message when it could not be read or was refused
    std::vector<CaseResult> cases;
};

// Why a run fails a case, in a fixed order (end, message, cells, registers, changed, count);
// empty when it passes.
std::vector<std::string> failures(const TaskCase& c, const RunOutcome& outcome);

// Reads the program and runs every case on a fresh machine each. A file that cannot be read
// fails every case with its message.
ProgramResult markProgram(const QString& path, const Task& task);

// Marks the programs on `jobs` threads, each with machines of its own; the results come in the
// order of the paths, whatever the number of jobs. progress is called on the calling thread with
// the number of programs done so far.
std::vector<ProgramResult> markPrograms(std::span<const QString> paths, const Task& task, int jobs,
                                        const std::function<void(std::size_t done)>& progress = {});

// The program files that the command line names: a file as it is, a folder as every .kxp file
// below it (any case of the extension), recursively, in path order.
std::vector<QString> collectPrograms(std::span<const QString> arguments);

} // namespace kestrix
