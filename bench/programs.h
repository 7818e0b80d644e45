#pragma once

// The programs and front ends that the cycle's benchmark and counting program share.

#include "cpu/cycle.h"

#include <array>
#include <string_view>

namespace kestrix::bench {

// LOAD 5, SUB 6, STORE 5, JUMPPOS 0, STOP, 255, 1: counts cell 5 down from 255 to 0 in 1,021
// instructions and 254 jumps. A run leaves 0 in cell 5, so load it again before every run;
// only cell 5 is then rewritten.
inline void loadCountdown(MachineState& state) {
    constexpr std::array<std::string_view, cellCount> cells{"00000101", "00110110", "00100101",
                                                            "10110000", "11110000", "11111111",
                                                            "00000001", "00000000"};
    for (int i = 0; i < cellCount; ++i) {
        state.setCell(i, cells[i]);
    }
}

// JUMP 0 in cell 0: 257 jumps, then the 258th crashes; 258 instructions.
inline void loadJumpZero(MachineState& state) {
    state.setCell(0, "10010000");
    for (int i = 1; i < cellCount; ++i) {
        state.setCell(i, "00000000");
    }
}

// Costs the cycle nothing beyond the calls themselves.
class SilentFrontEnd : public CycleFrontEnd {
public:
    bool stepmode() override { return false; }
    void showstep(std::string_view) override {}
    void crash(std::string_view) override {}
};

// Counts the instructions a run executes: the cycle asks stepmode once for each.
class CountingFrontEnd : public CycleFrontEnd {
public:
    explicit CountingFrontEnd(bool stepping = false) : stepping_(stepping) {}
    bool stepmode() override {
        ++instructions;
        return stepping_;
    }
    void showstep(std::string_view) override {}
    void crash(std::string_view) override {}

    long instructions = 0;

private:
    bool stepping_;
};

// The number of instructions one run of the loaded program executes.
inline long countInstructions(void (*load)(MachineState&)) {
    MachineState state;
    load(state);
    CountingFrontEnd counter;
    run(state, counter);
    return counter.instructions;
}

} // namespace kestrix::bench
