/*
 * Runs the cycle in the form that can have one rule changed, for a whole program or a single
 * instruction.
 */
#include "cycle.h"
#include "cycletemplate.h"

namespace kestrix {

RunResult run(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver* observer,
              CycleChange change) {
    if (change == CycleChange::none) {
        return run(state, frontEnd, observer);
    }
    return Cycle<true>(state, frontEnd, observer, change).run();
}

InstructionResult runInstruction(MachineState& state, int jumpsBefore, CycleChange change) {
    // Alone, an instruction shows no step message.
    class NoSteps : public CycleFrontEnd {
    public:
        bool stepmode() override { return false; }
        void showstep(std::string_view) override {}
    } noSteps;
    // CU and PC are not reset, so the caller's PC picks the instruction; with jumpsBefore above
    // 256, a taken jump crashes.
    return Cycle<true>(state, noSteps, nullptr, change).one(jumpsBefore);
}

} // namespace kestrix
