#pragma once

#include <QString>
#include <string>
#include <string_view>

// Machine texts are single bytes, shown and typed as Latin-1: the window's one crossing between
// them and QString, both ways. (The writers' UTF-8 side is trace/textout.h.)
namespace kestrix {

inline QString latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Whether a program file can hold the character: Latin-1 has a byte for it.
inline bool holdsInLatin1(QChar c) {
    return c.unicode() <= 0xff;
}

// A character Latin-1 has no byte for becomes '?', as QString::toLatin1 makes it.
inline std::string latin1Bytes(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace kestrix
