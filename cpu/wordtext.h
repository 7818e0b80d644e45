#pragma once

#include <string>
#include <string_view>

// How a register or cell text is written for a reader, in the machine's own bytes (read as
// Latin-1): each front end converts the result to its own text type.
namespace kestrix {

// The text itself, or "(empty)" for an empty one, which would leave no trace in a table.
std::string_view shownText(std::string_view text);

// The shown text with its value where it is a normal word: "00000101 (5)".
std::string withValue(std::string_view text);

// A cell's change as a trace row shows it: "0101: 00000000 -> 00000101".
std::string changedCellText(int cell, std::string_view oldText, std::string_view newText);

} // namespace kestrix
