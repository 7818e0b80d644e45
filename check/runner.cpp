#include "runner.h"

#include <algorithm>

namespace kestrix {

namespace {

// The window's side of a run, without a window: a crash ends the run and nothing more.
class HeadlessFrontEnd : public CycleFrontEnd {
public:
    explicit HeadlessFrontEnd(std::vector<std::string>* steps) : steps_(steps) {}

    bool stepmode() override { return steps_ != nullptr; }
    void showstep(std::string_view message) override { steps_->emplace_back(message); }
    void crash(std::string_view) override {}

private:
    std::vector<std::string>* steps_;
};

// Counts what a marker needs; the rows of a trace would cost far more.
class Tally : public CycleObserver {
public:
    void instructionEnded(int, int, bool) override { ++instructions; }
    void runEnded(RunEnd how, std::string_view text, int jumpsTaken) override {
        end = how;
        message = text;
        jumps = jumpsTaken;
    }

    int instructions = 0;
    RunEnd end = RunEnd::stop;
    WordText message;
    int jumps = 0;
};

void loadCells(MachineState& state, const ProgramCells& program) {
    for (int i = 0; i < cellCount; ++i) {
        state.setCell(i, program[static_cast<std::size_t>(i)]);
    }
}

// A division by zero leaves the run as an exception, after the observer has heard of it.
void runToItsEnd(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver& observer) {
    try {
        run(state, frontEnd, &observer);
    } catch (const DivisionError&) {
    }
}

} // namespace

RunOutcome runProgram(const ProgramCells& program, const CellPresets& presets, bool collectSteps) {
    MachineState state;
    loadCells(state, program);
    for (int i = 0; i < cellCount; ++i) {
        if (const auto& preset = presets[static_cast<std::size_t>(i)]) {
            state.setCell(i, *preset);
        }
    }
    RunOutcome outcome;
    std::array<bool, cellCount> changed{};
    // Only the run's own writes from here on: the cell write tells of real changes alone.
    const MachineState::Subscription watch = state.onCellChanged(
        [&changed](int cell) { changed[static_cast<std::size_t>(cell)] = true; });
    HeadlessFrontEnd frontEnd(collectSteps ? &outcome.steps : nullptr);
    Tally tally;
    runToItsEnd(state, frontEnd, tally);

    outcome.end = tally.end;
    outcome.message = std::move(tally.message);
    outcome.instructions = tally.instructions;
    outcome.jumps = tally.jumps;
    for (int r = 0; r < registerCount; ++r) {
        outcome.registers[static_cast<std::size_t>(r)] = state.reg(static_cast<Register>(r));
    }
    for (int i = 0; i < cellCount; ++i) {
        outcome.cells[static_cast<std::size_t>(i)] = state.cell(i);
        if (changed[static_cast<std::size_t>(i)]) {
            outcome.changed.push_back(i);
        }
    }
    return outcome;
}

TraceRun traceProgram(const ProgramCells& program) {
    MachineState state;
    loadCells(state, program);
    HeadlessFrontEnd frontEnd(nullptr);
    TraceRecorder recorder(state);
    runToItsEnd(state, frontEnd, recorder);
    return recorder.take();
}

} // namespace kestrix
