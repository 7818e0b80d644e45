// Time of the instruction cycle per executed instruction on the countdown from 255, the same
// source for both sides of scripts/bench-web.sh: built natively and with Emscripten for Node.
// Two lines: a run straight through (runStraight, the page's Run), then a run that asks its
// front end at every instruction (run with a front end, as the window's Run and every Step).
//   cycle_time [runs]
// The runs are timed in rounds of 100 and the best round counts: on a shared machine others only
// ever make a round longer, and a round is short enough that some rounds see none of them.
#include "../programs.h"
#include "cpu/cycle.h"
#include "cpu/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using namespace kestrix;

RunResult straight(MachineState& machine) {
    return runStraight(machine);
}

RunResult withFrontEnd(MachineState& machine) {
    bench::SilentFrontEnd frontEnd;
    return run(machine, frontEnd);
}

// Called through a pointer, as the page calls the core from JavaScript at each click: inlined
// into main, whose one call lasts the whole benchmark, the cycle would never leave
// WebAssembly's baseline compiler.
using Entry = RunResult (*)(MachineState&);

double bestTime(Entry chosen, long runs) {
    const Entry volatile entry = chosen;
    constexpr long round = 100;
    MachineState machine;
    // A warm-up, so that a JIT has compiled the cycle before the clock starts.
    for (long i = 0; i < runs / 10; ++i) {
        bench::loadCountdown(machine);
        entry(machine);
    }
    double best = std::numeric_limits<double>::max();
    for (long done = 0; done + round <= runs; done += round) {
        long instructions = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < round; ++i) {
            bench::loadCountdown(machine);
            instructions += entry(machine).instructions;
        }
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / static_cast<double>(instructions));
    }
    if (machine.cell(5) != "00000000") {
        std::fprintf(stderr, "the countdown did not reach 0\n");
        std::exit(1);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const long runs = std::max(argc > 1 ? std::atol(argv[1]) : 20000, 100L);
    std::printf("straight:  %.2f ns per instruction\n", bestTime(straight, runs));
    std::printf("front end: %.2f ns per instruction\n", bestTime(withFrontEnd, runs));
}
