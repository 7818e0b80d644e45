#pragma once

#include <QString>

namespace kestrix {

// The release, "1.0.0": the project's version in the build.
QString applicationVersion();

// The reverse-DNS application id (build setting KESTRIX_APP_ID). It names the desktop entry,
// the AppStream metainfo and the application icon, and Wayland matches the window to them by it.
QString applicationId();

// The licence in one line, for the About window: the LICENSE file holds the full text, with the
// maker's notice as the holder.
QString licenceNote();

} // namespace kestrix
