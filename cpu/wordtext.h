#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How a register or cell text is written for a reader, in the machine's own bytes (read as
// Latin-1): each front end converts the result to its own text type.
namespace kestrix {

// The text itself, or "(empty)" for an empty one, which would leave no trace in a table.
std::string_view shownText(std::string_view text);

// How much of a long text a reader is shown: a text longer than this (a program file's line can be
// a megabyte) is cut to its first longTextLimit characters and "... (N characters)".
inline constexpr std::size_t longTextLimit = 256;

// The text itself, or cut down as longTextLimit says.
std::string cutText(std::string_view text);

// The shown text with its value where it is a normal word: "00000101 (5)".
std::string withValue(std::string_view text);

// A cell's change as a trace row shows it: "0101: 00000000 -> 00000101".
std::string changedCellText(int cell, std::string_view oldText, std::string_view newText);

} // namespace kestrix
