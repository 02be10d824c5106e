#!/usr/bin/env bash
# scripts/stamps.sh [OUT.png]: draws what the fast field pass stores for one
# ball, from the real stamps (tools/stamps_picture.cpp), as OUT.png (default
# build/pictures/stamps.png; give docs/stamps.png to renew the documents'),
# side by side at half size: the far part with the ends of its level runs and
# the radii that are stored, the near part in its window with the stored
# quarter outlined, and their sum through the palette.
# It builds and runs the release preset's build (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

out=${1:-build/pictures/stamps.png}
build=build/release
prepare demo release none
build_targets "$build" stamps_picture >/dev/null

ppm=$(mktemp --suffix=.ppm)
trap 'rm -f "$ppm"' EXIT
"$build/tools/stamps_picture" "$ppm"
mkdir -p "$(dirname "$out")"
# Half size, with a white gap between the panels.
convert "$ppm" -resize 50% -crop 3x1@ +repage -bordercolor white -border 4x0 +append \
    -shave 4x0 "$out"
echo "stamps: $out"
