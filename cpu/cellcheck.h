#pragma once

#include "cpu/machine.h"

namespace kestrix {

// The check that runs when the focus leaves a memory cell: every cell shorter than eight
// characters is completed with '0' on the right, then every cell whose first eight characters are
// not all '0' or '1' becomes "00000000". Only cells whose text changes are written.
void checkCells(MachineState& state);

} // namespace kestrix
