#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kestrix {

// Machine texts are single bytes; every output is UTF-8, so each byte is read as Latin-1.
void appendLatin1(std::string& out, std::string_view bytes);
std::string latin1ToUtf8(std::string_view bytes);

// The width of UTF-8 text in a terminal, in columns: so that columns line up. Combining marks
// (names in decomposed form, as macOS stores them) take none, wide East Asian characters two.
std::size_t displayWidth(std::string_view utf8);

// Text for a terminal or a plain text report: control characters (C0, DEL, C1, ESC among them)
// and bytes that are not UTF-8 shown as \x1b, \u0085, \xfc, so that a line break cannot forge
// a row and an escape sequence cannot erase one.
void appendTerminalText(std::string& out, std::string_view utf8);
std::string terminalText(std::string_view utf8);

// Each writer below puts U+FFFD for bytes that are not UTF-8, so that every reader reads them.

// A JSON string literal, quotes included, of UTF-8 text.
void appendJsonString(std::string& out, std::string_view utf8);
// A CSV field of UTF-8 text, quoted as RFC 4180 asks when it holds a comma, a quote or a break.
// A field that a spreadsheet would take for a formula (starting with =, +, -, @, a tab or a
// carriage return) gets a single quote before it and is quoted, as OWASP advises.
void appendCsvField(std::string& out, std::string_view utf8);
// UTF-8 text for HTML element content or an attribute value.
void appendHtml(std::string& out, std::string_view utf8);
// An XML attribute value or content (JUnit), control characters, U+FFFE and U+FFFF replaced:
// XML 1.0 cannot hold them.
void appendXml(std::string& out, std::string_view utf8);
// UTF-8 text for a Markdown table cell: Markdown's own characters escaped, so it shows as it is.
void appendMarkdown(std::string& out, std::string_view utf8);
// The same for text that must stay on its line (a heading, a row of a worksheet): control
// characters first shown as appendTerminalText shows them, so a line break cannot end it.
void appendMarkdownLine(std::string& out, std::string_view utf8);

// A CSV row of fields, each as appendCsvField writes it, ended by CR LF.
void appendCsvRow(std::string& out, std::span<const std::string> fields);
// A line of a plain text table: each cell padded to its column's width and two spaces, so the
// columns line up (widths in displayWidth's columns); no spaces at its end.
void appendAlignedRow(std::string& out, std::span<const std::string> cells,
                      std::span<const std::size_t> widths);

} // namespace kestrix
