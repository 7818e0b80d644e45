#!/usr/bin/env bash
# Start-up and Run benchmark, on the offscreen platform. Measures, in one run:
#   - the program from process start to its first painted main window, against the same widgets
#     built with plain Qt and nothing behind them (target: at most 1.05 x), and against a bare
#     Qt 6 QMainWindow of the same size (for information: that yardstick leaves out Qt's cost of
#     fonts, line edits and menus, which no window with this content avoids); hyperfine, the
#     median of the means of several rounds; and, for information, the machine instructions
#     both execute up to their first paint (callgrind), which the machine's load does not sway;
#   - the peak resident memory of the three (/usr/bin/time, median of several runs; target: at
#     most 1.05 x the same widgets);
#   - a Run of the countdown from 255, from the click on Run to the repainted window (median;
#     target: at most 0.3 ms), and, for information, the click followed by a repaint of the
#     whole window;
#   - the machine instructions per executed instruction of run inside the real window, with its
#     cell listeners, against run alone (callgrind; target: at most 1.3 x, less the trace that the
#     window records of every run, whose own target of 1.2 x a Run scripts/bench-trace.sh checks),
#     and, for information, with the trace and of the whole Run command (the click handler:
#     controls, fields and run).
# The start-up programs end after their first paint; they are benchmark builds of the start-up
# code (bench/startup), not the program with an option.
#
#   scripts/bench-startup.sh [hyperfine runs per round]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}" hyperfine time valgrind

runs=${1:-30}
rounds=5
rss_runs=9
callgrind_runs=20
build=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building (Release) in $build"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=ON &&
    cmake --build "$build" --target bench_startup_kestrix bench_startup_bare bench_startup_plain \
        bench_run_countdown cycle_counts
} >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 1
fi

export QT_QPA_PLATFORM=offscreen
# Qt warns on every start without a runtime directory; give it one so the output stays readable.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
fi

bin=$build/bench/startup
kestrix=$bin/bench_startup_kestrix
bare=$bin/bench_startup_bare
plain=$bin/bench_startup_plain

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { # ratio limit
    awk -v r="$1" -v l="$2" 'BEGIN { print (r <= l ? "within" : "OVER") " the " l " x target" }'
}

# Several rounds, each program's place in the order turning from round to round, so that a change
# in the machine's load during the measurement falls on all three alike.
echo "== start-up to first paint (hyperfine, $rounds rounds of $runs runs after 3 warm-up runs)"
programs=("$bare" "$plain" "$kestrix")
for ((r = 0; r < rounds; r++)); do
    order=("${programs[@]:r%3}" "${programs[@]:0:r%3}")
    hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/times$r.csv" "${order[@]}" \
        >/dev/null
done
# CSV columns: command,mean,stddev,median,user,system,min,max (seconds)
mean_of() { # program -> the median over the rounds of its mean
    local f
    for f in "$work"/times*.csv; do
        awk -F, -v c="$1" '$1 == c { print $2 }' "$f"
    done | sort -n | awk '{ v[NR] = $1 } END { printf "%.6f", v[int((NR + 1) / 2)] }'
}
bare_s=$(mean_of "$bare")
kestrix_s=$(mean_of "$kestrix")
plain_s=$(mean_of "$plain")
time_ratio=$(ratio "$kestrix_s" "$plain_s")
bare_time_ratio=$(ratio "$kestrix_s" "$bare_s")
instructions() { # program -> machine instructions from start to the end of the first paint
    valgrind --tool=callgrind --callgrind-out-file="$work/startup.out" "$1" >/dev/null 2>&1
    sed -n 's/^summary: //p' "$work/startup.out"
}
kestrix_instructions=$(instructions "$kestrix")
plain_instructions=$(instructions "$plain")

echo "== peak RSS (/usr/bin/time -f %M, median of $rss_runs runs)"
peak_rss() { # program -> median peak RSS in KiB
    local i
    for ((i = 0; i < rss_runs; i++)); do
        /usr/bin/time -f %M -o "$work/rss" "$1" >/dev/null
        cat "$work/rss"
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
bare_kib=$(peak_rss "$bare")
kestrix_kib=$(peak_rss "$kestrix")
plain_kib=$(peak_rss "$plain")
rss_ratio=$(ratio "$kestrix_kib" "$plain_kib")
bare_rss_ratio=$(ratio "$kestrix_kib" "$bare_kib")

echo "== countdown from 255, timed"
countdown=$("$bin/bench_run_countdown" 200)
echo "$countdown"
countdown_median=$(sed -n 's/.*click to repainted window: median \([0-9.]*\) ms.*/\1/p' \
    <<<"$countdown")

echo "== countdown from 255, counted (callgrind, $callgrind_runs Runs each)"
per_run=$("$build/bench/cycle_counts" | sed -n 's/^instructions per countdown run: //p')
counted() { # toggle-collect function, program and arguments -> instructions per instruction
    local toggle=$1
    shift
    valgrind --tool=callgrind --toggle-collect="$toggle" \
        --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>"$work/callgrind.log"
    awk -v ir="$(sed -n 's/^summary: //p' "$work/callgrind.out")" \
        -v n="$((callgrind_runs * per_run))" 'BEGIN { printf "%.1f", ir / n }'
}
bare_ir=$(counted 'kestrix::run(*' "$build/bench/cycle_counts" --runs "$callgrind_runs")
window_ir=$(counted 'kestrix::run(*' "$bin/bench_run_countdown" "$callgrind_runs" changed)
command_ir=$(counted 'kestrix::TForm1::runbtnClick()' "$bin/bench_run_countdown" \
    "$callgrind_runs" changed)
# The trace that the window records of every run, inside run; scripts/bench-trace.sh holds it to
# 1.2 x a Run without it.
trace_ir=$(counted 'kestrix::TraceFeed::instructionEnded(*' "$bin/bench_run_countdown" \
    "$callgrind_runs" changed)
untraced_ir=$(awk -v w="$window_ir" -v t="$trace_ir" 'BEGIN { printf "%.1f", w - t }')
window_ratio=$(ratio "$window_ir" "$bare_ir")
untraced_ratio=$(ratio "$untraced_ir" "$bare_ir")
command_ratio=$(ratio "$command_ir" "$bare_ir")

echo
echo "== results"
awk -v b="$bare_s" -v p="$plain_s" -v k="$kestrix_s" 'BEGIN {
    printf "  start-up, same widgets:      %8.2f ms (median of the round means)\n", p * 1000
    printf "  start-up, Kestrix : CPU:     %8.2f ms\n", k * 1000
    printf "  start-up, bare QMainWindow:  %8.2f ms (information)\n", b * 1000 }'
echo "  start-up ratio:              $time_ratio ($(verdict "$time_ratio" 1.05))"
echo "  start-up, to bare window:    $bare_time_ratio (information)"
awk -v k="$kestrix_instructions" -v p="$plain_instructions" 'BEGIN {
    printf "  start-up instructions:       %.1f M, %.1f M for the same widgets, ratio %.2f (information)\n",
        k / 1e6, p / 1e6, k / p }'
echo "  peak RSS, same widgets:      $plain_kib KiB"
echo "  peak RSS, Kestrix : CPU:     $kestrix_kib KiB"
echo "  peak RSS, bare QMainWindow:  $bare_kib KiB (information)"
echo "  peak RSS ratio:              $rss_ratio ($(verdict "$rss_ratio" 1.05))"
echo "  peak RSS, to bare window:    $bare_rss_ratio (information)"
awk -v m="$countdown_median" 'BEGIN {
    print "  countdown Run median:        " m " ms, click to repainted window (" \
        (m <= 0.3 ? "within" : "OVER") " the 0.3 ms target)" }'
echo "  run alone:                   $bare_ir machine instructions per executed instruction"
echo "  run inside the window:       $window_ir, ratio $window_ratio, with the trace recording (information)"
echo "  of which the trace:          $trace_ir"
echo "  run inside the window, without the trace: $untraced_ir, ratio $untraced_ratio ($(verdict "$untraced_ratio" 1.3))"
echo "  the whole Run command:       $command_ir, ratio $command_ratio (information)"
