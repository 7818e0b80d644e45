#pragma once

#include <string>
#include <string_view>

namespace kestrix {

// Machine texts are single bytes; every output is UTF-8, so each byte is read as Latin-1.
void appendLatin1(std::string& out, std::string_view bytes);
std::string latin1ToUtf8(std::string_view bytes);

// The width of UTF-8 text in a terminal, in characters, not bytes: so that columns line up.
std::size_t displayWidth(std::string_view utf8);

// A JSON string literal, quotes included, of UTF-8 text.
void appendJsonString(std::string& out, std::string_view utf8);
// A CSV field of UTF-8 text, quoted as RFC 4180 asks when it holds a comma, a quote or a break.
void appendCsvField(std::string& out, std::string_view utf8);
// UTF-8 text for HTML element content or an attribute value.
void appendHtml(std::string& out, std::string_view utf8);
// An XML attribute value (JUnit), control characters replaced: XML 1.0 cannot hold them.
void appendXml(std::string& out, std::string_view utf8);

} // namespace kestrix
