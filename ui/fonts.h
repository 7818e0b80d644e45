#pragma once

#include <QFont>

namespace kestrix {

// The window font: "MS Sans Serif" at a character height of 11 pixels, or the closest installed
// sans-serif face where it is missing; at a zoom in percent, that height zoomed.
QFont windowFont(int zoomPercent = 100);
// "Arial Black" at the given character height in pixels, or a heavy installed sans-serif face.
QFont blackFont(int pixelHeight);

} // namespace kestrix
