/*
 * Appends text to a caller's string in the encoding or escaping one output format needs. Machine
 * bytes go through the Latin-1 conversion first, and the escapers then read the UTF-8 result byte
 * by byte. That works because each character they single out is ASCII, and an ASCII byte value
 * cannot occur inside a multi-byte UTF-8 character. No state is kept between calls.
 */
#include "textout.h"

#include <algorithm>
#include <array>

namespace kestrix {

namespace {

constexpr std::array<char, 16> hexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

// A control character made visible: the Unicode "control picture" that stands for it.
void appendControlPicture(std::string& out, unsigned char c) {
    // The pictures for 0x00 to 0x1f start at U+2400 in the same order, while DEL has its own at
    // U+2421. ESC (0x1b) gives U+241B, written below as the three bytes E2 90 9B.
    const unsigned code = c == 0x7f ? 0x2421 : 0x2400 + c;
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

} // namespace

void appendLatin1(std::string& out, std::string_view bytes) {
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Two bytes hold each value from 0x80 up: 0xfc becomes C3 BC.
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    // Exact for pure ASCII; text with higher bytes needs more and lets the string grow.
    out.reserve(bytes.size());
    appendLatin1(out, bytes);
    return out;
}

std::size_t displayWidth(std::string_view utf8) {
    // Continuation bytes (10xxxxxx) are skipped, so C3 BC counts once.
    return static_cast<std::size_t>(std::ranges::count_if(
        utf8, [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += hexDigits[c >> 4];
            out += hexDigits[c & 0xf];
        } else {
            out += ch;
        }
    }
    out += '"';
}

void appendCsvField(std::string& out, std::string_view utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += utf8;
        return;
    }
    out += '"';
    // Within a quoted field a quote is doubled: a"b comes out as "a""b".
    for (const char ch : utf8) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
}

void appendHtml(std::string& out, std::string_view utf8) {
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Tabs and line breaks count as control characters too, so they also turn into
            // pictures.
            if (isControl(c)) {
                appendControlPicture(out, c);
            } else {
                out += ch;
            }
        }
    }
}

void appendXml(std::string& out, std::string_view utf8) {
    // The same escapes as HTML serve XML, and XML 1.0 has no way to hold a control character.
    appendHtml(out, utf8);
}

} // namespace kestrix
