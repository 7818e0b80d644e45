#pragma once

#include "check/feedback.h"
#include "check/runner.h"
#include "check/taskfile.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kestrix {

struct CaseResult {
    std::string name;                 // the case's name, UTF-8
    std::vector<std::string> reasons; // why it failed, in the teacher's words; none: passed
    // Why it seems to fail, when the task asks for feedback; never for a passing case.
    std::vector<Feedback> feedback = {};
    bool passed() const { return reasons.empty(); }
};

// One program marked against every case of a task.
struct ProgramResult {
    std::string program; // its path as given, readable UTF-8 (files/pathtext.h)
    std::string error;   // why it could not be read, was refused or listed: then no cases
    std::vector<CaseResult> cases;
    std::string path = {}; // the same path in the system's bytes
};

// A program to mark, its path in the system's bytes; error says why a folder on the way could
// not be listed, and the path is then the folder's.
struct ProgramSource {
    std::string path;
    std::string error;
};

// Why a run fails a case, in a fixed order (end, message, cells, registers, changed, count);
// empty when it passes.
std::vector<std::string> failures(const TaskCase& c, const RunOutcome& outcome);

// Reads the program and runs every case on a fresh machine each. A file that cannot be read or
// is refused is a result with its message and no cases.
ProgramResult markProgram(const ProgramSource& source, const Task& task);

// Marks the programs on `jobs` threads, each with machines of its own, and hands each result to
// deliver on the calling thread in the order of the paths, whatever the number of jobs, as soon
// as it and every one before it are done: only the results of programs marked ahead of the
// next one to deliver are held, and workers wait rather than run far ahead. progress is called
// there too, with the number of programs delivered so far. What deliver throws ends the marking
// and comes out of this.
void markPrograms(std::span<const ProgramSource> paths, const Task& task, int jobs,
                  const std::function<void(ProgramResult&& result)>& deliver,
                  const std::function<void(std::size_t done)>& progress = {});

// The same, every result held and returned in the order of the paths.
std::vector<ProgramResult> markPrograms(std::span<const ProgramSource> paths, const Task& task,
                                        int jobs,
                                        const std::function<void(std::size_t done)>& progress = {});

// The program files that the command line names, in the system's bytes: a file as it is, a
// folder as every .kxp entry below it (any case of the extension, whatever its kind, so that a
// dead link, a FIFO or a device is reported rather than passed over), recursively, in the
// order of the paths' bytes. A folder that cannot be listed is a source with its error.
std::vector<ProgramSource> collectPrograms(std::span<const std::string> arguments);

// Whether the program, or any program, could not be read or failed a case: kestrix-check's
// exit code 1.
bool failed(const ProgramResult& result);
bool anyFailed(std::span<const ProgramResult> results);

} // namespace kestrix
