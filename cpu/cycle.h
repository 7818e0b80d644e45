#pragma once

#include "endings.h"
#include "machine.h"

#include <cstdint>
#include <optional>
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

// One rule of the cycle changed, as a learner may wrongly believe the processor works; the
// practice names these to the learner (practice/rules.h). The cycle is the same in every other
// respect, so a changed run is the one cycle with one step function changed.
enum class CycleChange : std::uint8_t {
    none,
    loadImmediate,    // LOAD sets ACCU1 to "0000" followed by the address part, reading no cell
    storeCopiesBack,  // STORE copies the cell into ACCU1 and stores nothing
    addStores,        // ADD puts the sum into the cell and leaves ACCU1 as it was
    pcStays,          // a jump not taken leaves PC on the jump's own cell: a jump to itself
    jumpposAtZero,    // JUMPPOS also jumps when ACCU1 is 0
    subWraps,         // SUB wraps modulo 256 below 0 instead of stopping at 0
    mulWraps,         // MUL wraps modulo 256 instead of stopping at 255
    jumpAfterAddress, // a jump taken goes to the address plus one
};

// The same run with one rule changed. With CycleChange::none it is run() above; run() itself
// never looks at a change, so a normal run pays nothing for this one.
RunResult run(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver* observer,
              CycleChange change);

// How one instruction went when executed alone (runInstruction).
struct InstructionResult {
    // crash or divisionError when it ended the run there (message as in RunResult), stop after a
    // STOP, nothing when the run would go on.
    std::optional<RunEnd> end;
    std::string_view message;
    int storedCell = -1; // the cell a STORE (or a changed ADD) wrote into, else -1
    bool jumped = false; // it set PC by a jump (also a jump to itself under pcStays)
};

// Executes the one instruction that PC names, as the cycle does in the middle of a run that has
// taken jumpsBefore jumps so far (the infinite iteration counts them), with one rule changed or
// none, and leaves the machine as that instruction leaves it. No step message is shown. The
// practice works out with it what each wrong rule makes of an instruction.
InstructionResult runInstruction(MachineState& state, int jumpsBefore,
                                 CycleChange change = CycleChange::none);

} // namespace kestrix
