#!/usr/bin/env bash
# Draws docs/screenshot.png, the README's picture of the main window, docs/trace.png, the
# manual's picture of the Trace window, docs/safepaths.png, the manual's picture of the main
# window with the colour-blind safe paths, and docs/practice.png, the manual's picture of the
# Practice window: the real windows, on Qt's offscreen platform, after the adding program of the
# manual has run (and, for the trace, run again with Step; for the practice, its first two
# instructions predicted and checked); and docs/page.png, the manual's picture of the page, built
# as ./kestrix web builds it and drawn in Debian's Chromium, headless (web/screenshot-page.mjs).
# The manual is one
# self-contained page, so the manual's pictures go into it as data, in place of the ones it held.
# The program starts from its default View choices and keeps them in a scratch config folder.
# Run it again whenever the windows change.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}"

build=build/screenshot
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=OFF >/dev/null
cmake --build "$build" --target kestrix-screenshot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/config"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" "$build/packaging/kestrix-screenshot" \
    docs/screenshot.png docs/trace.png docs/safepaths.png docs/practice.png
echo "wrote docs/screenshot.png, docs/trace.png, docs/safepaths.png and docs/practice.png"

ensure_web_packages
ensure_packages "${web_test_packages[@]}"
web=build/screenshot-web
emcmake cmake -S . -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_CORE_ONLY=ON >/dev/null
cmake --build "$web" --target kestrix-page
node web/screenshot-page.mjs "$web/web/kestrix-cpu.html" "$(command -v chromium)" docs/page.png
echo "wrote docs/page.png"

# The PNG's size is in its header: width and height as big-endian words from byte 16 on.
png_number() { # file offset
    od -An -tu1 -j"$2" -N4 "$1" | awk '{ print ((($1 * 256 + $2) * 256 + $3) * 256 + $4) }'
}
manual=docs/kestrixh.html
# Puts a picture into the manual: the paragraph after its marker line.
embed() { # picture alt
    base64 -w0 "$1" >"$work/picture.b64"
    awk -v width="$(png_number "$1" 16)" -v height="$(png_number "$1" 20)" \
        -v data="$work/picture.b64" -v marker="<!-- $1" -v alt="$2" '
        skipping { if (index($0, "</p>")) skipping = 0; next }
        { print }
        index($0, marker) {
            getline picture < data
            printf "<p><img width=\"%d\" height=\"%d\" style=\"max-width: 100%%; height: auto\"\n", width, height
            print "  alt=\"" alt "\""
            print "  src=\"data:image/png;base64," picture "\"></p>"
            skipping = 1
        }' "$manual" >"$work/manual.html"
    mv "$work/manual.html" "$manual"
    echo "put $1 into $manual"
}
embed docs/trace.png "The Trace window after a Run and a Step run of the adding program"
embed docs/safepaths.png "The main window with the colour-blind safe paths after the adding program"
embed docs/page.png "The page in a web browser after the adding program, the reference beside it"
embed docs/practice.png "The Practice window on the adding program, its second instruction checked"
