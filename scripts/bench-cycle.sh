#!/usr/bin/env bash
# Instruction-cycle benchmark. Prints, for the countdown from 255 (1,021 instructions, 254 jumps):
#   - machine instructions per executed instruction, as callgrind counts them inside run alone,
#     once with no cell listener and once with the two kinds of listener the window attaches
#     (the document's changed mark and the window's cell view; target: at most 130 with them);
#   - heap allocations made inside run, counted by a replaced operator new, for the countdown,
#     JUMP 0 up to its crash and the countdown in step mode (target: none);
# and then the Google Benchmark timing of run: seconds per executed instruction.
#
#   scripts/bench-cycle.sh [countdown runs under callgrind]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}" valgrind libbenchmark-dev

runs=${1:-100}
build=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building (Release) in $build"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=ON &&
    cmake --build "$build" --target bench_cycle cycle_counts
} >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 1
fi
counts=$build/bench/cycle_counts

echo "== counts"
"$counts" | tee "$work/counts.txt"
per_run=$(sed -n 's/^instructions per countdown run: //p' "$work/counts.txt")

per_instruction() { # label [cycle_counts options]
    local label=$1
    shift
    valgrind --tool=callgrind --toggle-collect='kestrix::run*' \
        --callgrind-out-file="$work/callgrind.out" "$counts" --runs "$runs" "$@" \
        2>"$work/callgrind.log"
    local collected
    collected=$(sed -n 's/^summary: //p' "$work/callgrind.out")
    awk -v ir="$collected" -v n="$((runs * per_run))" -v runs="$runs" -v label="$label" 'BEGIN {
        printf "machine instructions per executed instruction (callgrind, inside run, %d runs), %s: %.1f\n",
            runs, label, ir / n
    }'
}
per_instruction "no listener"
with=$(per_instruction "window-like listeners" --listeners)
echo "$with"
awk -v v="${with##*: }" 'BEGIN {
    print "  with listeners: " (v <= 130 ? "within" : "OVER") " the 130 target" }'

echo "== timing (Google Benchmark; time_per_instruction is in seconds, n = nanoseconds)"
"$build/bench/bench_cycle"
