#pragma once

#include "machine.h"

#include <stdexcept>
#include <string_view>

namespace kestrix {

inline constexpr std::string_view divisionByZeroMessage = "Division by zero";
inline constexpr std::string_view infiniteIterationMessage =
    "Your program has entered infinite iteration! Please add a stop command!";

// Ends a run when DIV meets a divisor of 0; thrown before ACCU1 is written.
class DivisionError : public std::runtime_error {
public:
    DivisionError() : std::runtime_error(std::string(divisionByZeroMessage)) {}
};

// What a run needs of the window that started it.
class CycleFrontEnd {
public:
    virtual ~CycleFrontEnd() = default;
    // Asked once per instruction, after its fetch: true shows a step message first.
    virtual bool stepmode() = 0;
    // Shows a step message and returns once the user has dismissed it.
    virtual void showstep(std::string_view message) = 0;
    // The processor has failed; the run writes nothing more after this returns.
    virtual void crash(std::string_view message) = 0;
};

// How a run ended.
enum class RunEnd {
    stop,          // a STOP instruction
    endOfStore,    // the instruction counter reached 8
    crash,         // the processor crashed: the crash routine was called
    divisionError, // DIV met a divisor of 0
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
    // Once, last: before the front end's crash routine is called, and before the division error
    // leaves the run. jumps: the jumps taken in this run.
    virtual void runEnded(RunEnd end, std::string_view message, int jumps) = 0;
};

// Executes the program in the cells from address 0 until STOP, the end of the store, a crash or
// a division error (thrown as DivisionError). Only CU and PC are reset at the start.
void run(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver* observer = nullptr);

} // namespace kestrix
