#pragma once

#include "cpu/cycle.h"
#include "cpu/machine.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrix {

// Texts that a test case puts into cells over the program's own, before the run.
using CellPresets = std::array<std::optional<WordText>, cellCount>;

// The machine as a run left it, and how the run went.
struct RunOutcome {
    RunEnd end = RunEnd::stop;
    WordText message;     // the crash message or "Division by zero"; empty otherwise
    int instructions = 0; // fetched: one that then crashes counts, a fetch that crashes does not
    int jumps = 0;
    std::array<WordText, registerCount> registers; // in Register order
    ProgramCells cells;
    std::vector<int> changed;       // the cells whose text a store changed, ascending
    std::vector<std::string> steps; // the step messages, when they were asked for
};

// Runs a program as the window's Run does, on a fresh machine: every text "00000000", then the
// program's cells, then the presets. With collectSteps the front end answers step mode to keep
// the step messages; that changes nothing else in the run.
RunOutcome runCells(const ProgramCells& program, const CellPresets& presets = {},
                    bool collectSteps = false);

// Follows such a run instruction by instruction, with the machine as each instruction left it.
class RunWatcher {
public:
    virtual ~RunWatcher() = default;
    // As CycleObserver::instructionEnded, with the machine beside it.
    virtual void instructionEnded(const MachineState& state, int cell, int storedCell,
                                  bool jumped) = 0;
};

// The same run with one rule of the cycle changed (CycleChange::none: the plain run), followed
// by watcher when one is given: what the feedback on a failing case asks of a run.
RunOutcome runCells(const ProgramCells& program, const CellPresets& presets, CycleChange change,
                    RunWatcher* watcher);

} // namespace kestrix
