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

// Executes the program in the cells from address 0 until STOP, the end of the store, a crash or
// a division error (thrown as DivisionError). Only CU and PC are reset at the start.
void run(MachineState& state, CycleFrontEnd& frontEnd);

} // namespace kestrix
