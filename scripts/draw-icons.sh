#!/usr/bin/env bash
# Draws the committed PNG icons in ui/resources/icons/ from their sources: the pixel pictures of
# the application icon at 16, 22, 24 and 32 pixels (XPM, drawn by hand: at these sizes a simpler
# picture than the large one), the scalable application icon for 48 pixels and up, and the
# scalable icon of the program file type. Run it again after changing a source; the test
# test_artwork fails while a PNG is out of date.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages librsvg2-bin netpbm

resources=ui/resources
icons=$resources/icons
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# An XPM picture as a PNG of the same pixels, its transparent colour as the alpha channel.
# (xpmtoppm reads the declaration as "static char", without "const".)
xpm_to_png() { # source.xpm target.png
    sed 's/^static const char\*/static char*/' "$1" >"$scratch/picture.xpm"
    xpmtoppm --alphaout="$scratch/alpha.pgm" "$scratch/picture.xpm" >"$scratch/picture.ppm"
    pnmtopng -compression=9 -alpha="$scratch/alpha.pgm" "$scratch/picture.ppm" >"$2"
}

for size in 16 22 24; do
    xpm_to_png "$icons/icon-$size.xpm" "$icons/kestrix-cpu-$size.png"
done
xpm_to_png "$resources/icon.xpm" "$icons/kestrix-cpu-32.png"
for size in 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$resources/kestrix-cpu.svg" -o "$icons/kestrix-cpu-$size.png"
done
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/application-x-kestrix-program.svg" \
        -o "$icons/application-x-kestrix-program-$size.png"
done
echo "wrote the PNG icons in $icons"
