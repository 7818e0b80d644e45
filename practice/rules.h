#pragma once

#include "cpu/cycle.h"
#include "cpu/machine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrix {

// A wrong rule a learner may hold about the processor. Each is one changed step of the cycle
// (CycleChange), so that what it predicts is worked out by the one cycle.
enum class WrongRule : std::uint8_t {
    loadImmediate,
    storeCopiesBack,
    addStores,
    pcStays,
    jumpposAtZero,
    subNegative,
    mulNoSaturate,
    jumpAfterAddress,
};

struct WrongRuleInfo {
    WrongRule rule;
    std::string_view id;     // fixed, for reports and answers: "load-immediate"
    CycleChange change;      // the step of the cycle it changes
    std::string_view belief; // what the learner seems to think, in their words
    std::string_view truth;  // how the processor really does it
};

// The one table of wrong rules, in WrongRule order (rule() indexes it). Its order is the order
// in which reports list the rules a learner holds.
inline constexpr std::array<WrongRuleInfo, 8> wrongRules{{
    {WrongRule::loadImmediate, "load-immediate", CycleChange::loadImmediate,
     "LOAD puts its address part itself into ACCU1, as if it were the number to load.",
     "LOAD goes to the cell with that address and copies what is in that cell into ACCU1. The "
     "address says where to look, not what to load."},
    {WrongRule::storeCopiesBack, "store-copies-back", CycleChange::storeCopiesBack,
     "STORE copies the cell into ACCU1.",
     "STORE works the other way round: it copies ACCU1 into the cell. ACCU1 keeps its number."},
    {WrongRule::addStores, "add-stores", CycleChange::addStores, "ADD puts the sum into the cell.",
     "ADD puts the sum into ACCU1. The cell keeps its number: only STORE writes into a cell."},
    {WrongRule::pcStays, "pc-stays", CycleChange::pcStays,
     "When a jump does not jump, the PC stays on the jump.",
     "When a jump does not jump, the PC moves on to the next cell, as after any other "
     "instruction."},
    {WrongRule::jumpposAtZero, "jumppos-at-zero", CycleChange::jumpposAtZero,
     "JUMPPOS also jumps when ACCU1 is 0.",
     "JUMPPOS jumps only when ACCU1 is greater than 0. Zero is not positive, so at 0 it does not "
     "jump."},
    {WrongRule::subNegative, "sub-negative", CycleChange::subWraps,
     "SUB can go below 0 and comes round from 255 again, like a counter running backwards.",
     "SUB stops at 0: when the cell holds a bigger number than ACCU1, ACCU1 becomes 0 "
     "(00000000)."},
    {WrongRule::mulNoSaturate, "mul-no-saturate", CycleChange::mulWraps,
     "MUL goes past 255 and comes round from 0 again, like a counter running over.",
     "MUL stops at 255: when the product is bigger than 255, ACCU1 becomes 255 (11111111)."},
    {WrongRule::jumpAfterAddress, "jump-after-address", CycleChange::jumpAfterAddress,
     "A jump goes to the cell after its address.",
     "A jump goes to the cell with exactly its address: the next instruction comes from that "
     "cell."},
}};

constexpr const WrongRuleInfo& rule(WrongRule r) {
    return wrongRules[static_cast<std::size_t>(r)];
}

static_assert([] {
    for (std::size_t i = 0; i < wrongRules.size(); ++i) {
        if (static_cast<std::size_t>(wrongRules[i].rule) != i) {
            return false;
        }
    }
    return true;
}());

// The rule with this id, nothing for any other text.
constexpr std::optional<WrongRule> ruleNamed(std::string_view id) {
    for (const WrongRuleInfo& info : wrongRules) {
        if (info.id == id) {
            return info.rule;
        }
    }
    return std::nullopt;
}

// Runs the program in the cells as run() does, but with the processor working by the wrong rule:
// what a learner holding it would expect the whole program to do. Under pcStays a jump not taken
// is a jump to itself, so a program that meets one ends in the infinite iteration crash.
RunResult runUnder(WrongRule wrong, MachineState& state, CycleFrontEnd& frontEnd,
                   CycleObserver* observer = nullptr);

} // namespace kestrix
