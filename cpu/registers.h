#pragma once

#include "cpu/machine.h"
#include "cpu/wordtip.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The names of the registers and cells as every front end, file and output writes them. Each
// name is spelled here once; the writers, readers and windows take it from here.
namespace kestrix {

struct RegisterName {
    Register reg;
    std::string_view key;   // as JSON and task files name it: "mar"
    std::string_view label; // as a trace table heads its column: "MAR"
    std::string_view unit;  // the caption of the unit it sits under on the diagram: "PC/SCR"
    WordField field;        // what its tooltip reads it as
};

// In Register order.
inline constexpr std::array<RegisterName, registerCount> registerNames{{
    {Register::mar, "mar", "MAR", "MAR", WordField::number},
    {Register::pc, "pc", "PC", "PC/SCR", WordField::number},
    {Register::cir, "cir", "CIR", "CIR", WordField::instruction},
    {Register::cu, "cu", "CU", "CU", WordField::number},
    {Register::mwb, "mwb", "MWB", "MWB", WordField::number},
    {Register::mrb, "mrb", "MRB", "MRB", WordField::instruction},
    {Register::accu1, "accu1", "ACCU1", "ACCU1", WordField::number},
    {Register::accu2, "accu2", "ACCU2", "ACCU2", WordField::number},
}};
static_assert([] {
    for (std::size_t i = 0; i < registerNames.size(); ++i) {
        if (static_cast<std::size_t>(registerNames[i].reg) != i) {
            return false;
        }
    }
    return true;
}());

constexpr const RegisterName& registerName(Register r) {
    return registerNames[static_cast<std::size_t>(r)];
}
constexpr std::string_view registerKey(Register r) {
    return registerName(r).key;
}
constexpr std::string_view registerLabel(Register r) {
    return registerName(r).label;
}

// The register a key names ("mar"), if any.
constexpr std::optional<Register> registerWithKey(std::string_view key) {
    for (const RegisterName& name : registerNames) {
        if (name.key == key) {
            return name.reg;
        }
    }
    return std::nullopt;
}

// The registers a trace table shows after each instruction, in its column order; CIR has a
// column of its own before them.
inline constexpr std::array<Register, registerCount - 1> traceOrder{
    Register::pc, Register::mar,   Register::mrb,  Register::mwb,
    Register::cu, Register::accu1, Register::accu2};

// The order in which kestrix-check lists the registers and a case's are compared and reported.
inline constexpr std::array<Register, registerCount> reportOrder{
    Register::mar, Register::pc,  Register::cir,   Register::cu,
    Register::mrb, Register::mwb, Register::accu1, Register::accu2};

// The cells as JSON and task files name them, "m0" to "m7"; the window's cell fields carry the
// same names.
inline constexpr std::array<std::string_view, cellCount> cellKeys{"m0", "m1", "m2", "m3",
                                                                  "m4", "m5", "m6", "m7"};

// The cell a key names ("m5"), or -1.
constexpr int cellWithKey(std::string_view key) {
    for (std::size_t i = 0; i < cellKeys.size(); ++i) {
        if (cellKeys[i] == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The address of each cell as the window writes it beside the cell, "0000" to "0111": the
// address part that names it.
inline constexpr std::array<std::string_view, cellCount> cellAddresses{
    "0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111"};

constexpr std::string_view cellAddress(int cell) {
    return cellAddresses[static_cast<std::size_t>(cell)];
}

} // namespace kestrix
