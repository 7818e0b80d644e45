#!/usr/bin/env bash
# Draws docs/screenshot.png, the README's picture of the main window, and docs/trace.png, the
# manual's picture of the Trace window: the real windows, on Qt's offscreen platform, after the
# adding program of the manual has run (and, for the trace, run again with Step). Run it again
# whenever the windows change.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}"

build=build/screenshot
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=OFF >/dev/null
cmake --build "$build" --target kestrix-screenshot
QT_QPA_PLATFORM=offscreen "$build/packaging/kestrix-screenshot" docs/screenshot.png docs/trace.png
echo "wrote docs/screenshot.png and docs/trace.png"
