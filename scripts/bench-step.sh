#!/usr/bin/env bash
# Step-mode benchmark, under Xvfb (a real X display server, without a screen): the time from OK on
# one step message to the next step message painted, for the countdown from 25 (101 messages),
# on the real main window and in a plain Qt program that shows the same sequence of boxes over
# the same widgets (bench/startup/step_boxes.cpp). Both run alternately several times; the
# figure of each is the median of its runs' medians. Target: the window at most 1.2 x plain Qt.
#
#   scripts/bench-step.sh [runs of each]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}" "${step_bench_packages[@]}"

runs=${1:-5}
passes=25
build=build/bench
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo "== building (Release) in $build"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=ON &&
    cmake --build "$build" --target bench_step_boxes
} >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 1
fi

# Xvfb picks a free display and writes its number to the given descriptor once it is ready.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY=:$(cat "$work/display")
export QT_QPA_PLATFORM=xcb
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
fi

bench=$build/bench/startup/bench_step_boxes
echo "== $runs runs each on display $DISPLAY"
for ((i = 0; i < runs; i++)); do
    for mode in plain window; do
        "$bench" "$mode" "$passes" | tee -a "$work/$mode.txt"
    done
done

median_of_medians() {
    sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' "$work/$1.txt" | sort -n |
        awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
plain=$(median_of_medians plain)
window=$(median_of_medians window)

echo
echo "== results"
awk -v p="$plain" -v w="$window" 'BEGIN {
    r = w / p
    printf "  step boxes, plain Qt:        %7.3f ms median, OK to the next box painted\n", p
    printf "  step boxes, Kestrix : CPU:   %7.3f ms median\n", w
    printf "  ratio:                       %.2f (%s the 1.2 x target)\n", r, (r <= 1.2 ? "within" : "OVER") }'
