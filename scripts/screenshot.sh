#!/usr/bin/env bash
# Draws docs/screenshot.png, the README's picture of the main window: the real windows, on Qt's
# offscreen platform, after the adding program of the manual has run. Run it again whenever the
# window changes.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}"

build=build/screenshot
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=OFF >/dev/null
cmake --build "$build" --target kestrix-screenshot
QT_QPA_PLATFORM=offscreen "$build/packaging/kestrix-screenshot" docs/screenshot.png
echo "wrote docs/screenshot.png"
