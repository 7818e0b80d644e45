#pragma once

namespace kestrix {

// Registers the icon and glyph images (":/kestrix/..."). They live in the window library, which
// the linker keeps only when asked to; calling this more than once is harmless.
void initResources();

} // namespace kestrix
