/*
 * Turns path bytes into text that can be shown, taking one well-formed UTF-8 sequence at a time
 * and escaping a single byte wherever none starts.
 */
#include "files/pathtext.h"

namespace kestrix {

namespace {

// The length of the well-formed UTF-8 sequence at the start of bytes, or 0 (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t utf8Length(std::string_view bytes) {
    const auto at = [&bytes](std::size_t i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    // Reads the first byte unchecked, so bytes must not be empty; the loop in readablePath sees to
    // that.
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // The range allowed for the second byte. Four lead bytes narrow it: E0 and F0 to shut out
    // overlong forms, ED surrogates, F4 anything above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size test comes first, so a sequence cut off at the end is not read past.
    if (bytes.size() < length || at(1) < low || at(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (at(i) < 0x80 || at(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string readablePath(std::string_view bytes) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = utf8Length(bytes);
        if (length > 0) {
            out += bytes.substr(0, length);
            bytes.remove_prefix(length);
            continue;
        }
        // Only one byte is dropped before trying again: E2 82 41 becomes \xE2, \x82 and then a
        // plain A.
        const auto byte = static_cast<unsigned char>(bytes.front());
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
        bytes.remove_prefix(1);
    }
    return out;
}

} // namespace kestrix
