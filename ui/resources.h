#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace kestrix {

// One of the program's images (the icon and the button glyphs), by its name in the resources
// ("icon.xpm").
QImage resourceImage(const QString& name);

// The application icon at every size it is drawn for: the 32-pixel picture "icon.xpm", simpler
// pictures at 16, 22 and 24 pixels, and the scalable drawing at 48 pixels and up.
QIcon applicationIcon();

} // namespace kestrix
