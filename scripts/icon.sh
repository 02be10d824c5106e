#!/usr/bin/env bash
# scripts/icon.sh [SECONDS]: makes Glowpond's icon from a real frame. Runs the
# release demo on a virtual display (screenshot.sh), takes its window after
# SECONDS (default 2), cuts the whole frame (its middle square, where the
# field is not square) to a disc and scales it
# to the sizes the packages carry. Rewrites:
#   packaging/icons/glowpond-{16,32,48,64,128,256}.png  the hicolor theme's
#       sizes (the .deb installs 48 and up; the web page shows the 64)
#   packaging/icons/glowpond.ico  16, 32, 48 and 256 in one file (glowpond.exe)
# The frame comes from the release preset's build (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

seconds=${1:-2}
icons=packaging/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

scripts/screenshot.sh "$work/frame.png" "$seconds" >/dev/null || fail "taking a frame with screenshot.sh"
# A disc inscribed in the frame, transparent outside it.
convert "$work/frame.png" -resize '256x256^' -gravity center -extent 256x256 -alpha set \
    \( -size 256x256 xc:none -fill white -draw "circle 127.5,127.5 127.5,1" \) \
    -compose DstIn -composite "$work/glowpond-256.png" || fail "cutting the frame to a disc"
sizes=(16 32 48 64 128 256)
for size in "${sizes[@]}"; do
    # -strip: no timestamps in the files, so a new frame is the only change.
    convert "$work/glowpond-256.png" -resize "${size}x${size}" -strip "$icons/glowpond-$size.png" ||
        fail "scaling the icon to $size pixels"
done
convert "$icons"/glowpond-{16,32,48,256}.png "$icons/glowpond.ico" || fail "making glowpond.ico"
echo "icon.sh: $(cd "$icons" && echo glowpond-*.png glowpond.ico) in $icons"
