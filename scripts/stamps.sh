#!/usr/bin/env bash
# stamps.sh [OUT.png]: draws what the fast field pass stores for one ball, from
# the real stamps (tools/stamps_picture.cpp), as OUT.png (default
# docs/stamps.png): the far part, the near part in its window, and their sum
# through the palette, side by side at half size.
# GLOWPOND_BUILD names the build directory (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-docs/stamps.png}
build=${GLOWPOND_BUILD:-build/release}
source scripts/lib.sh
prepare demo "$build" Release none
build_targets "$build" stamps_picture >/dev/null

ppm=$(mktemp --suffix=.ppm)
trap 'rm -f "$ppm"' EXIT
"$build/tools/stamps_picture" "$ppm"
mkdir -p "$(dirname "$out")"
# Half size, with a white gap between the panels.
convert "$ppm" -resize 50% -crop 3x1@ +repage -bordercolor white -border 4x0 +append \
    -shave 4x0 "$out"
echo "stamps: $out"
