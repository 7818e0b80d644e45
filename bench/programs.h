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
};

// Answers step mode as told, for a run that asks for every step message.
class SteppingFrontEnd : public CycleFrontEnd {
public:
    bool stepmode() override { return true; }
    void showstep(std::string_view) override {}
};

// Listeners of the kinds the window attaches to the machine: the document's, which sets the
// changed mark, and the main window's, which during a run only notes the cell to show it when the
// run next shows the fields.
class WindowLikeListeners {
public:
    explicit WindowLikeListeners(MachineState& state)
        : changedMark_(state.onCellChanged([this](int) { changed = true; })),
          cellView_(state.onCellChanged([this](int cell) {
              if (running) {
                  staleCells |= 1U << cell;
              }
          })) {}

    bool changed = false;
    bool running = true;
    unsigned staleCells = 0;

private:
    MachineState::Subscription changedMark_;
    MachineState::Subscription cellView_;
};

// The number of instructions one run of the loaded program executes.
inline long countInstructions(void (*load)(MachineState&)) {
    MachineState state;
    load(state);
    SilentFrontEnd frontEnd;
    return run(state, frontEnd).instructions;
}

} // namespace kestrix::bench
