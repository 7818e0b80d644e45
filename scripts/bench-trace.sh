#!/usr/bin/env bash
# What the Trace window's recording costs a Run. Runs the window benchmark (a Run of the countdown
# from 255 on the real main window, 1,021 instructions, from the click on Run to the repainted
# window) under callgrind, counting the machine instructions (Ir) of the Run command and the
# repaint, and among them those of the trace: the recorder and the trace table, everything the
# TraceFeed that startRun attaches does. A Run without it is the same count less the trace's.
# Prints the Ir per executed instruction with and without the trace, and their ratio
# (target: at most 1.2).
#
# Then the Trace window over a full table (bench/startup/trace_full.cpp: 100 runs kept, the window
# open, offscreen): the median milliseconds of a Run click to the windows repainted and of a step
# (OK to the next message and the Trace window painted), before and after `*` has opened every
# run (target: each at most 5 ms).
#
#   scripts/bench-trace.sh [repetitions under callgrind] [repetitions over the full table]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}" valgrind

runs=${1:-20}
full_runs=${2:-21}
per_run=1021 # instructions of the countdown from 255
build=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building (Release) in $build"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=ON &&
    cmake --build "$build" --target bench_run_countdown bench_trace_full
} >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 1
fi

export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
fi

echo "== $runs Runs of the countdown under callgrind"
valgrind --tool=callgrind --toggle-collect='kestrix::TForm1::runbtnClick()' \
    --toggle-collect='QWidget::repaint()' --callgrind-out-file="$work/callgrind.out" \
    "$build/bench/startup/bench_run_countdown" "$runs" >"$work/bench.log" 2>"$work/callgrind.log"
callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" >"$work/annotate.txt"

# Inclusive Ir of a function, by the start of its name after "file:" (0 when it never ran).
inclusive() {
    awk -v name="$1" '{
        line = $0; sub(/^ */, "", line); split(line, f, " ")
        if (index(line, ":" name) > 0 && f[1] ~ /^[0-9,]+$/) { gsub(",", "", f[1]); print f[1]; found = 1; exit }
    } END { if (!found) print 0 }' "$work/annotate.txt"
}
total=$(inclusive 'kestrix::TForm1::runbtnClick()')
repaint=$(inclusive 'QWidget::repaint()')
# The feed's constructor starts the table's run; its two calls record and hand the rows over.
trace=0
for f in 'kestrix::TraceFeed::TraceFeed(' 'kestrix::TraceFeed::instructionEnded(' \
    'kestrix::TraceFeed::finish(' 'kestrix::TraceFeed::~TraceFeed('; do
    trace=$((trace + $(inclusive "$f")))
done
# The benchmark makes its repetitions twice (repainted as the event loop does, then with a repaint
# of the whole window), and both click Run inside the counted function.
awk -v total="$((total + repaint))" -v trace="$trace" -v n="$((2 * runs * per_run))" 'BEGIN {
    printf "Ir per instruction, Run with the trace:    %8.1f\n", total / n
    printf "Ir per instruction, Run without the trace: %8.1f\n", (total - trace) / n
    printf "of which the trace:                        %8.1f\n", trace / n
    r = total / (total - trace)
    printf "ratio: %.3f (%s the 1.2 x target)\n", r, (r <= 1.2 ? "within" : "OVER")
}'

echo "== the Trace window over a full table ($full_runs Runs each)"
"$build/bench/startup/bench_trace_full" "$full_runs" 2>"$work/full.log" | tee "$work/full.txt"
awk '/Run click .* step / {
    for (i = 1; i <= NF; ++i) {
        if ($i == "click") run = $(i + 1)
        if ($i == "step") step = $(i + 1)
    }
    if (run > 5 || step > 5) over = 1
} END { printf "%s the 5 ms target\n", (over ? "OVER" : "within") }' "$work/full.txt"
