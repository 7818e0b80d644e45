#!/usr/bin/env bash
# Draws docs/screenshot.png, the README's picture of the main window, and docs/trace.png, the
# manual's picture of the Trace window: the real windows, on Qt's offscreen platform, after the
# adding program of the manual has run (and, for the trace, run again with Step). The manual is one
# self-contained page, so the trace picture goes into it as data, in place of the one it held. Run
# it again whenever the windows change.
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

# The PNG's size is in its header: width and height as big-endian words from byte 16 on.
png_number() { # file offset
    od -An -tu1 -j"$2" -N4 "$1" | awk '{ print ((($1 * 256 + $2) * 256 + $3) * 256 + $4) }'
}
manual=docs/kestrixh.html
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
base64 -w0 docs/trace.png >"$work/trace.b64"
# The picture is the paragraph after the marker line.
awk -v width="$(png_number docs/trace.png 16)" -v height="$(png_number docs/trace.png 20)" \
    -v data="$work/trace.b64" '
    skipping { if (index($0, "</p>")) skipping = 0; next }
    { print }
    index($0, "<!-- docs/trace.png") {
        getline picture < data
        printf "<p><img width=\"%d\" height=\"%d\" style=\"max-width: 100%%; height: auto\"\n", width, height
        print "  alt=\"The Trace window after a Run and a Step run of the adding program\""
        print "  src=\"data:image/png;base64," picture "\"></p>"
        skipping = 1
    }' "$manual" >"$work/manual.html"
mv "$work/manual.html" "$manual"
echo "put docs/trace.png into $manual"
