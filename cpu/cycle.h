#pragma once

#include "endings.h"
#include "machine.h"

#include <string_view>

namespace kestrix {

inline constexpr std::string_view divisionByZeroMessage = "Division by zero";
inline constexpr std::string_view infiniteIterationMessage =
    "Your program has entered infinite iteration! Please add a stop command!";

// What a run needs of the window that started it.
class CycleFrontEnd {
public:
    virtual ~CycleFrontEnd() = default;
    // Asked once per instruction, after its fetch: true shows a step message first.
    virtual bool stepmode() = 0;
    // Shows a step message and returns once the user has dismissed it.
    virtual void showstep(std::string_view message) = 0;
};

// How a run went. The caller acts on a crash or a division by zero once run has returned: the
// run writes nothing after either.
struct RunResult {
    RunEnd end = RunEnd::stop;
    // The crash message or divisionByZeroMessage, empty otherwise: always one of the cycle's own
    // constant texts, so a run that crashes needs no heap either.
    std::string_view message;
    int instructions = 0; // fetched: one that then crashes counts, a fetch that crashes does not
    int jumps = 0;
};

// Follows a run instruction by instruction, for a trace. The cycle calls it only when one is
// given, so a run that nobody records pays nothing for it.
class CycleObserver {
public:
    virtual ~CycleObserver() = default;
    // After each instruction begun (one whose fetch succeeded), with the machine as it left it,
    // also when it then crashed or divided by zero. cell: the cell it came from (0 to 7);
    // storedCell: the cell that a STORE wrote into, whether or not its text changed, else -1;
    // jumped: a jump was taken.
    virtual void instructionEnded(int cell, int storedCell, bool jumped) = 0;
};

// Executes the program in the cells from address 0 until STOP, the end of the store, a crash or
// a division by zero, and returns how it ended. Only CU and PC are reset at the start.
RunResult run(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver* observer = nullptr);

// The same run straight through, as Run makes it: no step messages and no front end asked at each
// instruction. Nothing on its path can wait for a message to be dismissed, so the page's Run
// takes it and its step messages' waiting stays off Run's path.
RunResult runStraight(MachineState& state, CycleObserver* observer = nullptr);

} // namespace kestrix
