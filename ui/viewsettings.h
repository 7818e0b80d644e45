#pragma once

#include "layout/diagram.h"

namespace kestrix {

// The View menu's choices, kept for the next start in the user's config folder.
struct ViewChoices {
    int zoomPercent = 100; // one of zoomSteps
    PathLook pathLook = PathLook::described;
};

// The choices last saved; the defaults where none are, or where the file holds no known zoom.
ViewChoices loadViewChoices();
// Keeps the choices; a config folder that cannot be written loses them without a word.
void saveViewChoices(const ViewChoices& choices);

// The next zoom step up or down from `percent`, or `percent` itself at either end.
int zoomStepAfter(int percent, int direction);

} // namespace kestrix
