#!/usr/bin/env bash
# The page's figures, side by side in one run:
#   - the instruction cycle per executed instruction on the countdown from 255, the same source
#     (bench/web/cycle_time.cpp) built natively and with Emscripten and run under Node, and their
#     ratio (target: WebAssembly at most 3x the native time);
#   - a Run of the countdown through the page's bridge (the trace recorder and the cell listener
#     with it, ASYNCIFY's instrumentation of the cycle), per executed instruction;
#   - the page's size (target: at most 1.5 MB).
#
#   scripts/bench-web.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}"
ensure_web_packages

runs=${1:-20000}
build=build/web
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources=(bench/web/cycle_time.cpp cpu/machine.cpp cpu/cycle.cpp cpu/wordtext.cpp
    cpu/cellcheck.cpp cpu/wordtip.cpp)

echo "== building the cycle natively and with Emscripten (-O3), and the page in $build"
c++ -std=c++20 -O3 -DNDEBUG -I. "${sources[@]}" -o "$work/cycle_native"
# Emscripten's optimiser needs Debian's acorn (see web/CMakeLists.txt).
NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O3 -DNDEBUG -I. "${sources[@]}" -sENVIRONMENT=node -sSINGLE_FILE=1 \
    -o "$work/cycle_wasm.js"
if ! { emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_CORE_ONLY=ON &&
    cmake --build "$build" --target kestrix-page
} >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 1
fi

# Side by side, alternating, five times each; the best of each side, as the machine may be
# shared and a time is only ever made longer by others.
echo "== the cycle on the countdown from 255, $runs runs, best of 5 alternating rounds"
for _ in 1 2 3 4 5; do
    "$work/cycle_native" "$runs" >>"$work/native.txt"
    node "$work/cycle_wasm.js" "$runs" >>"$work/wasm.txt"
done
native=$(sort -n "$work/native.txt" | head -1)
wasm=$(sort -n "$work/wasm.txt" | head -1)
echo "native:      $native"
echo "WebAssembly: $wasm"
awk -v n="${native%% ns*}" -v w="${wasm%% ns*}" 'BEGIN {
    printf "ratio: %.2fx (%s the 3x target)\n", w / n, w / n <= 3 ? "within" : "OVER" }'

echo "== a Run through the page's bridge (trace recorder, cell listener, ASYNCIFY)"
KESTRIX_CORE="$PWD/$build/web/kestrix-core.js" node --input-type=module -e '
import {createRequire} from "node:module";
import {loadCore, Machine, bytes} from "'"$PWD"'/web/core.mjs";
const core = await loadCore(createRequire(import.meta.url)(process.env.KESTRIX_CORE));
const machine = new Machine(core);
const cells = ["00000101", "00110110", "00100101", "10110000", "11110000", "11111111",
    "00000001", "00000000"].map(bytes);
const runs = Number(process.argv[1]);
let instructions = 0;
const once = () => {
    cells.forEach((cell, i) => machine.setCell(i, cell));
    instructions += machine.run().instructions;
    machine.clearTrace();
};
for (let i = 0; i < runs / 10; ++i) once();
instructions = 0;
const start = process.hrtime.bigint();
for (let i = 0; i < runs; ++i) once();
const ns = Number(process.hrtime.bigint() - start);
console.log(`bridge Run:  ${(ns / instructions).toFixed(2)} ns per instruction (${runs} runs)`);
' "$((runs / 10))"

echo "== the page"
size=$(stat -c %s "$build/web/kestrix-cpu.html")
awk -v s="$size" 'BEGIN {
    printf "kestrix-cpu.html: %d bytes (%.2f MB; %s the 1.5 MB target)\n", s, s / 1e6,
        s <= 1.5e6 ? "within" : "OVER" }'
