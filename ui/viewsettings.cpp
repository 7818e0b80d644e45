/*
 * Turns the view choices into two keys of a per-user INI file and back, and steps through the zoom
 * list. Loading and saving each open their own short-lived settings object, so no state is shared
 * between calls.
 */
#include "viewsettings.h"

#include "ui/appinfo.h"

#include <QSettings>
#include <algorithm>

namespace kestrix {

namespace {

// $XDG_CONFIG_HOME/<application id>/view.ini, by default ~/.config.
QSettings viewSettings() {
    // The braces construct the result in place, as a QSettings cannot be copied.
    return {QSettings::IniFormat, QSettings::UserScope, applicationId(), QStringLiteral("view")};
}

const QString zoomKey = QStringLiteral("zoom");
const QString safePathsKey = QStringLiteral("safePaths");

} // namespace

ViewChoices loadViewChoices() {
    const QSettings settings = viewSettings();
    ViewChoices choices;
    const int zoom = settings.value(zoomKey, choices.zoomPercent).toInt();
    // A zoom edited by hand to a value outside zoomSteps is dropped here, keeping the default 100.
    if (std::ranges::find(zoomSteps, zoom) != zoomSteps.end()) {
        choices.zoomPercent = zoom;
    }
    if (settings.value(safePathsKey, false).toBool()) {
        choices.pathLook = PathLook::safe;
    }
    return choices;
}

void saveViewChoices(const ViewChoices& choices) {
    QSettings settings = viewSettings();
    settings.setValue(zoomKey, choices.zoomPercent);
    settings.setValue(safePathsKey, choices.pathLook == PathLook::safe);
}

int zoomStepAfter(int percent, int direction) {
    const auto* at = std::ranges::find(zoomSteps, percent);
    if (at == zoomSteps.end()) {
        // A percent not in the list restarts at the first step, whatever the direction.
        return zoomSteps.front();
    }
    if (direction > 0 && at + 1 != zoomSteps.end()) {
        return *(at + 1);
    }
    if (direction < 0 && at != zoomSteps.begin()) {
        return *(at - 1);
    }
    return percent;
}

} // namespace kestrix
