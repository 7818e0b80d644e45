#include "cpu/wordtip.h"

#include "cpu/cellcheck.h"
#include "cpu/instructions.h"
#include "cpu/machine.h"
#include "cpu/registers.h"
#include "cpu/wordtext.h"

#include <algorithm>
#include <array>

namespace kestrix {

namespace {

constexpr std::size_t addressLength = 4;

bool isBinary(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

std::string quoted(std::string_view text) {
    return '"' + std::string(text) + '"';
}

std::string numberLine(std::string_view text) {
    const std::string value = std::to_string(str8tobin(text));
    if (isNormalWord(text)) {
        return std::string(text) + " = " + value;
    }
    std::string why;
    if (text.empty()) {
        why = "it is empty";
    } else {
        if (text.size() != wordLength) {
            why = "it has " + std::to_string(text.size()) +
                  (text.size() == 1 ? " character" : " characters") + ", not 8";
        }
        if (!isBinary(text)) {
            why += why.empty() ? "it holds" : " and holds";
            why += " characters other than 0 and 1";
        }
    }
    return quoted(cutText(text)) + " is not a normal word: " + why +
           ". A run reads it as the number " + value + ".";
}

// The cell an address part names, as store() compares it: the whole text, or -1.
int cellOf(std::string_view address) {
    const auto found = std::find(cellAddresses.begin(), cellAddresses.end(), address);
    return found == cellAddresses.end() ? -1 : static_cast<int>(found - cellAddresses.begin());
}

bool isJump(Operation operation) {
    return operation == Operation::jump || operation == Operation::jumpzero ||
           operation == Operation::jumppos || operation == Operation::jumpfull;
}

// The cell the address part names and, where it names none, what the run does instead, as the
// cycle decodes it: a LOAD, ADD, SUB, MUL, DIV or STORE crashes at once; a jump sets the
// counter to the part's value (str4tobin), so a run ends at the end of the store when that is
// 8 and crashes at the next fetch otherwise (MAR then names no cell).
std::string target(std::string_view address, Operation operation) {
    const std::string part(address);
    if (const int cell = cellOf(address); cell >= 0) {
        return "cell " + part + " (" + std::to_string(cell) + ")";
    }
    std::string named;
    if (address.empty()) {
        named = "no cell (the text has no address part)";
    } else if (address.size() == addressLength && isBinary(address)) {
        named = part + " (" + std::to_string(str4tobin(address)) + "): no cell has this address";
    } else {
        named = quoted(address) + ": an address part that names no cell";
    }
    if (!isJump(operation)) {
        return named + ", so the run crashes at this instruction";
    }
    const std::string_view when = operation == Operation::jump ? "" : " when the jump is taken";
    if (str4tobin(address) == cellCount) {
        return named + ", so the run ends at the end of the store" + std::string(when);
    }
    return named + ", so the run crashes at the next fetch" + std::string(when);
}

// The word that joins an instruction's name to the cell it addresses ("LOAD from cell 0110");
// none for an instruction that ignores its address part.
std::string_view preposition(Operation operation) {
    switch (operation) {
    case Operation::load:
    case Operation::add:
    case Operation::sub:
    case Operation::mul:
    case Operation::div:
        return "from";
    case Operation::store:
        return "into";
    case Operation::jump:
    case Operation::jumpzero:
    case Operation::jumppos:
    case Operation::jumpfull:
        return "to";
    case Operation::stop:
    case Operation::none:
        return {};
    }
    return {};
}

// The meaning, with the address part in place of "xxxx": as it is where it is four binary
// digits, quoted otherwise, "(none)" where the text has no address part.
std::string meaningOf(const Instruction& instruction, std::string_view address) {
    std::string meaning(instruction.meaning);
    const std::size_t at = meaning.find("xxxx");
    if (at == std::string::npos) {
        return meaning;
    }
    const std::string shown = address.size() == addressLength && isBinary(address)
                                  ? std::string(address)
                              : address.empty() ? "(none)"
                                                : quoted(address);
    meaning.replace(at, addressLength, shown);
    return meaning;
}

// As the cycle decodes it: the first four characters are the operation code, the next four the
// address part; fewer where the text is shorter.
std::string instructionLines(std::string_view text) {
    const std::string_view code = operationCode(text);
    const std::string_view address = addressPart(text);
    std::string head = text.empty() ? quoted(text) : std::string(code);
    if (!address.empty()) {
        head += ' ';
        head += address;
    }
    head += ": ";
    const Instruction* instruction = findInstruction(code);
    if (instruction == nullptr) {
        head += noInstructionName;
        return head;
    }
    head += instruction->name;
    if (const std::string_view joint = preposition(instruction->operation); !joint.empty()) {
        head += ' ';
        head += joint;
        head += ' ';
        head += target(address, instruction->operation);
    }
    return head + '\n' + meaningOf(*instruction, address);
}

// What the cell check makes of a cell that holds this text, found by the check itself.
std::string checkLine(std::string_view text) {
    MachineState scratch;
    scratch.setCell(0, text);
    checkCells(scratch);
    const std::string_view checked = scratch.cell(0);
    if (checked == text) {
        return "The cell check leaves it as it is.";
    }
    // What the check writes is always a normal word.
    return "The cell check will make it " + withValue(checked) + ".";
}

} // namespace

std::string wordTip(std::string_view text, WordField field) {
    std::string tip = numberLine(text);
    if (field != WordField::number) {
        tip += '\n';
        tip += instructionLines(text);
    }
    if (field == WordField::cell && !isNormalWord(text)) {
        tip += '\n';
        tip += checkLine(text);
    }
    return tip;
}

} // namespace kestrix
