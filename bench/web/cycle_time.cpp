// Time of the instruction cycle per executed instruction on the countdown from 255, the same
// source for both sides of scripts/bench-web.sh: built natively and with Emscripten for Node.
//   cycle_time [runs]
#include "../programs.h"
#include "cpu/cycle.h"
#include "cpu/machine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    using namespace kestrix;
    const long runs = argc > 1 ? std::atol(argv[1]) : 20000;
    MachineState machine;
    bench::SilentFrontEnd frontEnd;
    long instructions = 0;
    // A warm-up, so that a JIT has compiled the cycle before the clock starts.
    for (long i = 0; i < runs / 10; ++i) {
        bench::loadCountdown(machine);
        run(machine, frontEnd);
    }
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < runs; ++i) {
        bench::loadCountdown(machine);
        instructions += run(machine, frontEnd).instructions;
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    std::printf("%.2f ns per instruction (%ld runs, %ld instructions)\n",
                took.count() / static_cast<double>(instructions), runs, instructions);
    return machine.cell(5) == "00000000" ? 0 : 1;
}
