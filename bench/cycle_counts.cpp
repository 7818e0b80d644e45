// The figures behind scripts/bench-cycle.sh.
//
//   cycle_counts           prints the instructions one countdown run executes and the heap
//                          allocations made inside run for the benchmark's programs
//   cycle_counts --runs N [--listeners]
//                          only runs the countdown from 255 N times with a silent front end, for
//                          callgrind to count the machine instructions spent inside run; with
//                          --listeners, the machine has the window's kinds of cell listeners
#include "programs.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

namespace {

// A replaced global operator new can only count into a global.
long allocations = 0;
bool countingAllocations = false;

} // namespace

void* operator new(std::size_t size) {
    if (countingAllocations) {
        ++allocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using kestrix::MachineState;
using namespace kestrix::bench;

// Heap allocations made inside one run of the loaded program.
long allocationsDuringRun(void (*load)(MachineState&), kestrix::CycleFrontEnd& frontEnd) {
    MachineState state;
    load(state);
    allocations = 0;
    countingAllocations = true;
    kestrix::run(state, frontEnd);
    countingAllocations = false;
    return allocations;
}

} // namespace

int main(int argc, char** argv) {
    const bool listeners = argc == 4 && std::string_view(argv[3]) == "--listeners";
    if ((argc == 3 || listeners) && std::string_view(argv[1]) == "--runs") {
        const long runs = std::strtol(argv[2], nullptr, 10);
        MachineState state;
        std::optional<WindowLikeListeners> attached;
        if (listeners) {
            attached.emplace(state);
        }
        SilentFrontEnd frontEnd;
        for (long i = 0; i < runs; ++i) {
            loadCountdown(state);
            kestrix::run(state, frontEnd);
        }
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: cycle_counts [--runs N [--listeners]]\n");
        return 2;
    }

    SilentFrontEnd silent;
    SteppingFrontEnd stepping;
    std::printf("instructions per countdown run: %ld\n", countInstructions(loadCountdown));
    std::printf("heap allocations during run: countdown %ld, JUMP 0 to its crash %ld, "
                "countdown in step mode %ld\n",
                allocationsDuringRun(loadCountdown, silent),
                allocationsDuringRun(loadJumpZero, silent),
                allocationsDuringRun(loadCountdown, stepping));
    return 0;
}
