#include "cycle.h"

#include "cycletemplate.h"

namespace kestrix {

RunResult run(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver* observer) {
    return Cycle<false>(state, frontEnd, observer).run();
}

} // namespace kestrix
