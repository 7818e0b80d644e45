/*
 * Runs the unchanged cycle in two forms: one asks its front end at each instruction, the other has
 * that question compiled away.
 */
#include "cycle.h"

#include "cycletemplate.h"

namespace kestrix {

RunResult run(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver* observer) {
    return Cycle<false>(state, frontEnd, observer).run();
}

RunResult runStraight(MachineState& state, CycleObserver* observer) {
    StraightThrough frontEnd;
    return Cycle<false, StraightThrough>(state, frontEnd, observer).run();
}

} // namespace kestrix
