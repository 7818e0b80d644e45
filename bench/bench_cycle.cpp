// Time of the instruction cycle per executed instruction, with a front end that does nothing.
#include "programs.h"

#include <benchmark/benchmark.h>

namespace {

using kestrix::MachineState;
using namespace kestrix::bench;

void reportPerInstruction(benchmark::State& state, long instructions) {
    // Seconds per executed instruction, shown with an SI prefix ("n" for nanoseconds).
    state.counters["time_per_instruction"] = benchmark::Counter(
        static_cast<double>(instructions),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["instructions"] = static_cast<double>(instructions);
}

void countdownFrom255(benchmark::State& state) {
    MachineState machine;
    SilentFrontEnd frontEnd;
    for (auto _ : state) {
        // Puts 255 back into cell 5: one cell write against a thousand instructions.
        loadCountdown(machine);
        kestrix::run(machine, frontEnd);
        benchmark::DoNotOptimize(machine.cell(5).data());
    }
    reportPerInstruction(state, countInstructions(loadCountdown));
}

void countdownWithWindowListeners(benchmark::State& state) {
    MachineState machine;
    const WindowLikeListeners listeners(machine);
    SilentFrontEnd frontEnd;
    for (auto _ : state) {
        loadCountdown(machine);
        kestrix::run(machine, frontEnd);
        benchmark::DoNotOptimize(machine.cell(5).data());
    }
    reportPerInstruction(state, countInstructions(loadCountdown));
}

void jumpZeroToItsCrash(benchmark::State& state) {
    MachineState machine;
    loadJumpZero(machine);
    SilentFrontEnd frontEnd;
    for (auto _ : state) {
        kestrix::run(machine, frontEnd);
        benchmark::DoNotOptimize(machine.reg(kestrix::Register::pc).data());
    }
    reportPerInstruction(state, countInstructions(loadJumpZero));
}

} // namespace

BENCHMARK(countdownFrom255);
BENCHMARK(countdownWithWindowListeners);
BENCHMARK(jumpZeroToItsCrash);

BENCHMARK_MAIN();
