#!/usr/bin/env bash
# scripts/demo.sh: installs what running the demo needs, builds the release
# preset (build/release) and runs the demo. With a display (DISPLAY or
# WAYLAND_DISPLAY), in a window, until it is closed. Without one, for a few
# seconds (GLOWPOND_SECONDS, default 5) on a virtual display: then it saves a
# screenshot of the window as build/release/screenshot.png and prints a
# frame-time summary. GLOWPOND_HEADLESS=1 takes the virtual display even when
# there is a real one.
# GLOWPOND_ON_DISPLAY is the script's own: prepare (lib/run.sh) sets it for the
# second run, on the virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

build=build/release
seconds=${GLOWPOND_SECONDS:-5}

# A window on the display there is; not on the virtual display of the second
# run below, whose DISPLAY xvfb-run has set.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${GLOWPOND_HEADLESS:-}" ] &&
    [ -z "${GLOWPOND_ON_DISPLAY:-}" ]; then
    prepare demo release none
    echo "Close the window to quit. Each line is one frame's computation time in milliseconds."
    exec "$build/glowpond"
fi

prepare demo release field
echo "No display: running Glowpond on a virtual one for $seconds seconds."
capture "$build" "$seconds" "$build/screenshot.png"
