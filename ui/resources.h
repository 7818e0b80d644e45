#pragma once

#include <QImage>
#include <QString>

namespace kestrix {

// One of the program's XPM images (the icon and the button glyphs), by its name in the
// resources ("icon.xpm").
QImage resourceImage(const QString& name);

} // namespace kestrix
