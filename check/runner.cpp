#include "runner.h"

#include <algorithm>
#include <optional>

namespace kestrix {

namespace {

// The window's side of a run, without a window: the step messages, kept when asked for.
class HeadlessFrontEnd : public CycleFrontEnd {
public:
    explicit HeadlessFrontEnd(std::vector<std::string>* steps) : steps_(steps) {}

    bool stepmode() override { return steps_ != nullptr; }
    void showstep(std::string_view message) override { steps_->emplace_back(message); }

private:
    std::vector<std::string>* steps_;
};

// Hands the cycle's rows to a RunWatcher, with the machine they come from.
class WatchingObserver : public CycleObserver {
public:
    WatchingObserver(const MachineState& state, RunWatcher& watcher)
        : state_(state), watcher_(watcher) {}

    void instructionEnded(int cell, int storedCell, bool jumped) override {
        watcher_.instructionEnded(state_, cell, storedCell, jumped);
    }

private:
    const MachineState& state_;
    RunWatcher& watcher_;
};

RunOutcome runOn(const ProgramCells& program, const CellPresets& presets, bool collectSteps,
                 CycleChange change, RunWatcher* watcher) {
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
    std::optional<WatchingObserver> observer;
    if (watcher != nullptr) {
        observer.emplace(state, *watcher);
    }
    CycleObserver* const rows = observer ? &*observer : nullptr;
    // The plain run never looks at a change, so the marking of every case keeps its speed.
    const RunResult result = change == CycleChange::none ? run(state, frontEnd, rows)
                                                         : run(state, frontEnd, rows, change);

    outcome.end = result.end;
    outcome.message = result.message;
    outcome.instructions = result.instructions;
    outcome.jumps = result.jumps;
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

} // namespace

RunOutcome runCells(const ProgramCells& program, const CellPresets& presets, bool collectSteps) {
    return runOn(program, presets, collectSteps, CycleChange::none, nullptr);
}

RunOutcome runCells(const ProgramCells& program, const CellPresets& presets, CycleChange change,
                    RunWatcher* watcher) {
    return runOn(program, presets, false, change, watcher);
}

} // namespace kestrix
