#pragma once

#include <string>
#include <string_view>

namespace kestrix {

// Which field a word is shown in: what the tooltip reads it as.
enum class WordField {
    cell,        // a memory cell: a number, an instruction, and what the cell check makes of it
    instruction, // CIR and MRB: a number and an instruction
    number,      // the other registers: a number
};

// The tooltip of a field that shows `text`, one reading per line: the text as a number (its value
// by str8tobin), for cells, CIR and MRB as an instruction (decoded as the cycle decodes it, in the
// words of the machine code reference), and, for a cell whose text is not a normal word, what the
// cell check will make of it. Cell texts are single bytes and stay so in the result.
std::string wordTip(std::string_view text, WordField field);

} // namespace kestrix
