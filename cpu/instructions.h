#pragma once

#include <array>
#include <string_view>

namespace kestrix {

// The eleven instructions of the processor, and none for every other operation code.
enum class Operation {
    load,
    add,
    store,
    sub,
    mul,
    div,
    jump,
    jumpzero,
    jumppos,
    jumpfull,
    stop,
    none
};

struct Instruction {
    std::string_view code; // the operation code, compared as a whole text
    std::string_view name; // as a trace table shows it
    Operation operation;
    std::string_view meaning; // the machine code reference's wording for the learner
};

// The one table of operation codes: the cycle decodes with it, the trace names its rows from it.
inline constexpr std::array<Instruction, 11> instructions{{
    {"0000", "LOAD", Operation::load, "Load ACCU1 with contents of MS location with address xxxx."},
    {"0001", "ADD", Operation::add,
     "Load ACCU2 with contents of MS location with address xxxx, and add it to contents of "
     "ACCU1."},
    {"0010", "STORE", Operation::store,
     "Store contents of ACCU1 in MS location with address xxxx."},
    {"0011", "SUB", Operation::sub,
     "Load ACCU2 with contents of MS location with address xxxx, and subtract it from contents "
     "of ACCU1."},
    {"0100", "MUL", Operation::mul,
     "Load ACCU2 with contents of MS location with address xxxx, and multiply the contents of "
     "ACCU1 by the contents of ACCU2."},
    {"0101", "DIV", Operation::div,
     "Load ACCU2 with contents of MS location with address xxxx, and divide the contents of "
     "ACCU1 by the contents of ACCU2."},
    {"1001", "JUMP", Operation::jump,
     "Jump unconditionally to MS location with address xxxx, and continue processing from "
     "there."},
    {"1010", "JUMPZERO", Operation::jumpzero,
     "Jump to MS location with address xxxx if contents of ACCU1 equal 0."},
    {"1011", "JUMPPOS", Operation::jumppos,
     "Jump to MS location with address xxxx if contents of ACCU1 are greater than 0."},
    {"1100", "JUMPFULL", Operation::jumpfull,
     "Jump to MS location with address xxxx if contents of ACCU1 equal 255."},
    {"1111", "STOP", Operation::stop,
     "Stop processing (end of program). Without this command the CPU will execute all commands "
     "(or data) until it reaches the end of MS, or the CPU will crash if you have looped your "
     "code."},
}};

// The machine code reference's rows, top to bottom: the store row follows the load row, so that
// the two moves between a cell and ACCU1 stand together. Every front end's sheet lists them so.
inline constexpr std::array<std::string_view, 11> referenceOrder{
    "0000", "0010", "0001", "0011", "0100", "0101", "1001", "1010", "1011", "1100", "1111"};

// How the reference writes an instruction's address part, in its patterns and meanings.
inline constexpr std::string_view addressPlaceholder = "xxxx";

inline constexpr std::string_view noInstructionName = "no instruction";

// The instructions by the value of their four-character code, "0000" to "1111"; nullptr for the
// codes that have none.
inline constexpr std::array<const Instruction*, 16> instructionsByValue = [] {
    std::array<const Instruction*, 16> byValue{};
    for (const Instruction& instruction : instructions) {
        std::size_t value = 0;
        for (const char c : instruction.code) {
            value = value * 2 + static_cast<std::size_t>(c - '0');
        }
        byValue[value] = &instruction;
    }
    return byValue;
}();

// Characters 1 to 4 of an instruction text, fewer where the text is shorter.
constexpr std::string_view operationCode(std::string_view text) {
    return text.substr(0, 4);
}
// Characters 5 to 8 of an instruction text: fewer where it is shorter, none where it has four
// characters or fewer.
constexpr std::string_view addressPart(std::string_view text) {
    return text.size() > 4 ? text.substr(4, 4) : std::string_view();
}

// The instruction whose code is exactly this text, or nullptr for an operation code that has
// none (another code, another length, other characters).
constexpr const Instruction* findInstruction(std::string_view code) {
    for (const Instruction& instruction : instructions) {
        if (instruction.code == code) {
            return &instruction;
        }
    }
    return nullptr;
}

// The name of the instruction with this operation code, or "no instruction".
constexpr std::string_view instructionName(std::string_view code) {
    const Instruction* instruction = findInstruction(code);
    return instruction != nullptr ? instruction->name : noInstructionName;
}

} // namespace kestrix
