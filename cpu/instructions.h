#pragma once

#include <array>
#include <string_view>

namespace kestrix {

// One instruction of the processor, as the learner reads it: its operation code, its name, what
// it does in the words of the machine code reference ("xxxx" stands for the address part), and
// the word that joins the name to the cell it addresses ("LOAD from", "STORE into"); an
// instruction that ignores its address part has none.
struct Instruction {
    std::string_view code;
    std::string_view name;
    std::string_view meaning;
    std::string_view preposition;

    constexpr bool usesAddress() const { return !preposition.empty(); }
};

// What a trace or a tooltip calls an operation code that names no instruction.
inline constexpr std::string_view noInstructionName = "no instruction";

// The instruction set, in code order.
inline constexpr std::array<Instruction, 11> instructionSet{{
    {"0000", "LOAD", "Load ACCU1 with contents of MS location with address xxxx.", "from"},
    {"0001", "ADD",
     "Load ACCU2 with contents of MS location with address xxxx, and add it to contents of "
     "ACCU1.",
     "from"},
    {"0010", "STORE", "Store contents of ACCU1 in MS location with address xxxx.", "into"},
    {"0011", "SUB",
     "Load ACCU2 with contents of MS location with address xxxx, and subtract it from contents "
     "of ACCU1.",
     "from"},
    {"0100", "MUL",
     "Load ACCU2 with contents of MS location with address xxxx, and multiply the contents of "
     "ACCU1 by the contents of ACCU2.",
     "from"},
    {"0101", "DIV",
     "Load ACCU2 with contents of MS location with address xxxx, and divide the contents of "
     "ACCU1 by the contents of ACCU2.",
     "from"},
    {"1001", "JUMP",
     "Jump unconditionally to MS location with address xxxx, and continue processing from "
     "there.",
     "to"},
    {"1010", "JUMPZERO", "Jump to MS location with address xxxx if contents of ACCU1 equal 0.",
     "to"},
    {"1011", "JUMPPOS",
     "Jump to MS location with address xxxx if contents of ACCU1 are greater than 0.", "to"},
    {"1100", "JUMPFULL", "Jump to MS location with address xxxx if contents of ACCU1 equal 255.",
     "to"},
    {"1111", "STOP",
     "Stop processing (end of program). Without this command the CPU will execute all commands "
     "(or data) until it reaches the end of MS, or the CPU will crash if you have looped your "
     "code.",
     ""},
}};

// The instruction whose code is exactly this text (compared whole, as the cycle decodes), or
// nullptr for an operation code that names none.
constexpr const Instruction* findInstruction(std::string_view operationCode) {
    for (const Instruction& instruction : instructionSet) {
        if (instruction.code == operationCode) {
            return &instruction;
        }
    }
    return nullptr;
}

} // namespace kestrix
