#!/usr/bin/env bash
# Start-up benchmark. Measures, in one run and in the same way:
#   - the program from process start to its first painted main window, against a bare Qt 6
#     QMainWindow of the same size (hyperfine, mean of many runs after warm-up runs);
#   - the peak resident memory of both (/usr/bin/time, median of several runs);
#   - a Run of the countdown from 255, from the click on Run to the repainted window.
# Targets: start-up time and peak RSS each at most 1.2 x the bare window's, the Run under 5 ms.
# Both start-up programs end after their first paint; they are benchmark builds of the start-up
# code (bench/startup), not the program with an option.
#
#   scripts/bench-startup.sh [hyperfine runs]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}" hyperfine time

runs=${1:-60}
rss_runs=9
build=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building (Release) in $build"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=ON &&
    cmake --build "$build" --target bench_startup_kestrix bench_startup_bare bench_startup_plain \
        bench_run_countdown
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

echo "== start-up to first paint (hyperfine, $runs runs after 5 warm-up runs)"
hyperfine -N --warmup 5 --runs "$runs" --export-csv "$work/times.csv" "$bare" "$plain" "$kestrix"
# CSV columns: command,mean,stddev,median,user,system,min,max (seconds)
mean_of() { awk -F, -v c="$1" '$1 == c { printf "%.6f", $2 }' "$work/times.csv"; }
bare_s=$(mean_of "$bare")
kestrix_s=$(mean_of "$kestrix")
plain_s=$(mean_of "$plain")
time_ratio=$(ratio "$kestrix_s" "$bare_s")
plain_time_ratio=$(ratio "$kestrix_s" "$plain_s")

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
rss_ratio=$(ratio "$kestrix_kib" "$bare_kib")
plain_rss_ratio=$(ratio "$kestrix_kib" "$plain_kib")

echo "== countdown from 255"
countdown=$("$bin/bench_run_countdown" 200)
countdown_median=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' <<<"$countdown")

echo
echo "== results"
awk -v b="$bare_s" -v p="$plain_s" -v k="$kestrix_s" 'BEGIN {
    printf "  start-up, bare QMainWindow:  %8.2f ms mean\n", b * 1000
    printf "  start-up, same widgets:      %8.2f ms mean\n", p * 1000
    printf "  start-up, Kestrix : CPU:     %8.2f ms mean\n", k * 1000 }'
echo "  start-up ratio:              $time_ratio ($(verdict "$time_ratio" 1.2))"
echo "  start-up, to same widgets:   $plain_time_ratio"
echo "  peak RSS, bare QMainWindow:  $bare_kib KiB"
echo "  peak RSS, same widgets:      $plain_kib KiB"
echo "  peak RSS, Kestrix : CPU:     $kestrix_kib KiB"
echo "  peak RSS ratio:              $rss_ratio ($(verdict "$rss_ratio" 1.2))"
echo "  peak RSS, to same widgets:   $plain_rss_ratio"
echo "  $countdown"
awk -v m="$countdown_median" 'BEGIN {
    print "  countdown Run median:        " m " ms (" (m < 5 ? "within" : "OVER") " the 5 ms target)" }'
