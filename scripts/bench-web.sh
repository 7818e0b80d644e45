#!/usr/bin/env bash
# The page's figures, side by side in one run:
#   - the page's size (target: at most 1.5 MB, the manual included);
#   - the instruction cycle per executed instruction on the countdown from 255, the same source
#     (bench/web/cycle_time.cpp) built natively and as the page's core is built and linked
#     (kestrix-cycle-time: the web tree's kestrix_cpu, the page's ASYNCIFY and exceptions), run
#     under Node, and their ratio: a run straight through as the page's Run makes it (target:
#     WebAssembly at most 3x the native time), and for information a run that asks its front
#     end at each instruction;
#   - for information, a Run of the countdown through the page's bridge (the trace recorder and
#     the cell listener with it), per executed instruction;
#   - navigation in Debian's Chromium, headless, to a drawn, usable diagram, against a page of
#     the same size that only draws an empty picture (target: at most 1.5x);
#   - a Run of the longest program (seven LOADs and a JUMP back: the jump limit reached, a crash,
#     2,064 instructions), click to updated diagram under the crash message, on the page and on
#     the desktop window (bench/startup/run_longest.cpp) in turns (target: the page at most 2x).
#     The page's side is its work: the click's task and the frame that draws what it changed.
#     For information, the time from the click to that frame painted, which adds the wait for
#     the browser's frame clock, and that time for a page that on a click only colours a box
#     and opens a message (the browser's floor).
# Chromium draws each frame as soon as it is ready (no frame rate limit), as the window paints on
# the offscreen platform: a display's refresh would add its wait to either alike.
#
#   scripts/bench-web.sh [cycle runs] [page repetitions]
#
# The trees: build/web (Emscripten, Release) and build/bench (native, Release, as
# scripts/bench-startup.sh), or those KESTRIX_WEB_BUILD and KESTRIX_BENCH_BUILD name; a native
# tree that is configured already is built as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}" "${web_test_packages[@]}"
ensure_web_packages

runs=${1:-20000}
repetitions=${2:-20}
rounds=3
build=${KESTRIX_WEB_BUILD:-build/web}
native=${KESTRIX_BENCH_BUILD:-build/bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources=(bench/web/cycle_time.cpp cpu/machine.cpp cpu/cycle.cpp cpu/wordtext.cpp
    cpu/cellcheck.cpp cpu/wordtip.cpp cpu/errortext.cpp)

echo "== building the cycle natively (-O3), the page and its cycle in $build, the window's" \
    "bench in $native"
if ! {
    c++ -std=c++20 -O3 -DNDEBUG -I. "${sources[@]}" -o "$work/cycle_native" &&
        emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_CORE_ONLY=ON &&
        cmake --build "$build" --target kestrix-page kestrix-cycle-time &&
        if [ ! -e "$native/CMakeCache.txt" ]; then
            cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=ON
        fi &&
        cmake --build "$native" --target bench_run_longest
} >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 1
fi
echo "window's tree: $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$native/CMakeCache.txt")"
page=$build/web/kestrix-cpu.html

verdict() { # ratio limit
    awk -v r="$1" -v l="$2" 'BEGIN { print (r <= l ? "within" : "OVER") " the " l "x target" }'
}

echo "== the page"
size=$(stat -c %s "$page")
awk -v s="$size" 'BEGIN {
    printf "kestrix-cpu.html: %d bytes (%.2f MB; %s the 1.5 MB target)\n", s, s / 1e6,
        s <= 1.5e6 ? "within" : "OVER" }'

# Side by side, alternating, five times each; the best of each side, as the machine may be
# shared and a time is only ever made longer by others.
echo "== the cycle on the countdown from 255, $runs runs, best of 5 alternating rounds"
for _ in 1 2 3 4 5; do
    "$work/cycle_native" "$runs" >>"$work/native.txt"
    node "$build/web/kestrix-cycle-time.js" "$runs" >>"$work/wasm.txt"
done
best() { # file label -> the least ns of that line
    sed -n "s/^$2: *\([0-9.]*\) ns.*/\1/p" "$1" | sort -n | head -1
}
for line in straight "front end"; do
    n=$(best "$work/native.txt" "$line")
    w=$(best "$work/wasm.txt" "$line")
    r=$(awk -v n="$n" -v w="$w" 'BEGIN { printf "%.2f", w / n }')
    if [ "$line" = straight ]; then
        echo "straight through (the page's Run): native $n ns, WebAssembly $w ns per" \
            "instruction: ${r}x ($(verdict "$r" 3))"
    else
        echo "asking a front end (information): native $n ns, WebAssembly $w ns per" \
            "instruction: ${r}x"
    fi
done

echo "== a Run through the page's bridge (trace recorder, cell listener), information"
KESTRIX_CORE="$(realpath "$build/web/kestrix-core.js")" node --input-type=module -e '
import {createRequire} from "node:module";
import {loadCore, Machine, bytes} from "'"$PWD"'/web/core.mjs";
const core = await loadCore(createRequire(import.meta.url)(process.env.KESTRIX_CORE));
const machine = new Machine(core);
const cells = ["00000101", "00110110", "00100101", "10110000", "11110000", "11111111",
    "00000001", "00000000"].map(bytes);
const runs = Number(process.argv[1]);
const once = () => {
    cells.forEach((cell, i) => machine.setCell(i, cell));
    const n = machine.run().instructions;
    machine.clearTrace();
    return n;
};
for (let i = 0; i < runs / 10; ++i) once();
// Rounds of 20 runs, the best one, as for the cycle.
let best = Infinity;
for (let done = 0; done < runs; done += 20) {
    let instructions = 0;
    const start = process.hrtime.bigint();
    for (let i = 0; i < 20; ++i) instructions += once();
    best = Math.min(best, Number(process.hrtime.bigint() - start) / instructions);
}
console.log(`bridge Run: ${best.toFixed(2)} ns per instruction (best of ${runs / 20} rounds of 20 runs)`);
' "$((runs / 10))"

# The window's crash file and settings go to a home of their own.
export QT_QPA_PLATFORM=offscreen
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
echo "== in Chromium and the window, $rounds rounds of $repetitions repetitions in turns"
for ((r = 0; r < rounds; r++)); do
    node bench/web/page_times.mjs "$page" "$(command -v chromium)" "$repetitions" \
        >>"$work/page.txt"
    "$native/bench/startup/bench_run_longest" "$repetitions" >>"$work/window.txt" 2>/dev/null
done
median_of() { # file pattern -> the median over the rounds of the line's median
    sed -n "s/^$2: median \([0-9.]*\) ms.*/\1/p" "$1" | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'
}
nav_page=$(median_of "$work/page.txt" "navigation, the page")
nav_empty=$(median_of "$work/page.txt" "navigation, an empty picture of the same size")
run_page=$(median_of "$work/page.txt" "longest Run, the page's work")
run_elapsed=$(median_of "$work/page.txt" "longest Run, click to painted diagram")
run_floor=$(median_of "$work/page.txt" \
    "a click that only colours a box and opens a message, click to painted")
run_window=$(median_of "$work/window.txt" "longest Run, click to repainted window")
nav_ratio=$(awk -v a="$nav_page" -v b="$nav_empty" 'BEGIN { printf "%.2f", a / b }')
run_ratio=$(awk -v a="$run_page" -v b="$run_window" 'BEGIN { printf "%.2f", a / b }')
echo "navigation to a drawn, usable diagram: the page $nav_page ms, an empty picture of the" \
    "same size $nav_empty ms: ${nav_ratio}x ($(verdict "$nav_ratio" 1.5))"
echo "longest Run, click to updated diagram: the page's work $run_page ms, the window" \
    "$run_window ms: ${run_ratio}x ($(verdict "$run_ratio" 2))"
echo "  (information: on the page from the click to the frame painted $run_elapsed ms; for a" \
    "click that only colours a box and opens a message $run_floor ms)"
