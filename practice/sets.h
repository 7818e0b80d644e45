#pragma once

#include <array>
#include <string_view>

namespace kestrix {

// A bundled practice set: a program under examples/practice/ that trains one instruction, or,
// the last, all of them mixed.
struct PracticeSet {
    std::string_view file;  // its file name in examples/practice/
    std::string_view title; // as a list of sets shows it
};

// The bundled sets, in the order a learner takes them.
inline constexpr std::array<PracticeSet, 8> practiceSets{{
    {"LOAD.KXP", "LOAD: copy a cell into ACCU1"},
    {"STORE.KXP", "STORE: copy ACCU1 into a cell"},
    {"ADD.KXP", "ADD: add a cell to ACCU1"},
    {"SUB.KXP", "SUB: subtract, and stop at 0"},
    {"MUL.KXP", "MUL: multiply, and stop at 255"},
    {"JUMP.KXP", "JUMP: go on somewhere else"},
    {"JUMPIF.KXP", "JUMPZERO and JUMPPOS: jump or go on"},
    {"MIXED.KXP", "Mixed: every instruction"},
}};

} // namespace kestrix
