#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kestrix {

// A path as the system gave it, in bytes, shown as readable UTF-8: what is UTF-8 stays as it is,
// and every other byte is written \xFC, so that a Latin-1 "m\xFCller.KXP" is shown, and told
// apart from a "müller.KXP" beside it.
std::string readablePath(std::string_view bytes);

// The path's bytes for the system, and back, without Qt's decoding, which loses a name that is
// not UTF-8.
std::string pathBytes(const QString& path);
QString pathQString(std::string_view bytes);

} // namespace kestrix
