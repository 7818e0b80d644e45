/*
 * Runs a program under a wrong rule by passing its CycleChange to run().
 */
#include "rules.h"

namespace kestrix {

RunResult runUnder(WrongRule wrong, MachineState& state, CycleFrontEnd& frontEnd,
                   CycleObserver* observer) {
    // rule() indexes the table unchecked, so wrong must be a declared enumerator.
    return run(state, frontEnd, observer, rule(wrong).change);
}

} // namespace kestrix
