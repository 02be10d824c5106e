#!/usr/bin/env bash
# scripts/gif.sh [OUT.gif] [FRAMES]: runs glowpond on a virtual display, takes
# FRAMES (default 25) screenshots of its window, one after another (about eight
# a second), and makes them a looping GIF at half size, OUT.gif (default
# build/pictures/glowpond.gif; give docs/glowpond.gif to renew the front
# page's), that plays at the speed it was captured.
# It builds and runs the release preset's build (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

gif=${1:-build/pictures/glowpond.gif}
count=${2:-25}
build=build/release

# A screen the size of the window: the window is all there is to capture.
prepare demo release field "$@"
size=$(field_size "$build")

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
shoot() {
    local start
    start=$(date +%s%N)
    for i in $(seq -w 1 "$count"); do
        import -window root -crop "$size+0+0" +repage "$shots/$i.png"
    done
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
}
# Two frame lines out: the first frame has been presented.
run_glowpond "$build" "$shots/frames" 2 60 shoot

# GIF delays are in hundredths of a second.
delay=$(((elapsed_ms + count * 5) / (count * 10)))
mkdir -p "$(dirname "$gif")"
# No dithering: its noise differs from frame to frame and would defeat the
# optimisation that stores only what changed between frames.
convert -delay "$delay" -loop 0 "$shots"/*.png -resize 50% +dither -colors 64 \
    -layers Optimize "$gif"
echo "gif: $gif, $count frames over $((elapsed_ms / 10)) cs ($delay cs each), $(du -k "$gif" | cut -f1) kB"
