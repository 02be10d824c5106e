#!/usr/bin/env bash
# Installs what running the demo needs, builds a release build and runs the
# demo: in a window when there is a display, otherwise for a few seconds
# (GLOWPOND_SECONDS, default 5) on a virtual one, with a screenshot and a
# frame-time summary. GLOWPOND_HEADLESS=1 takes the virtual display even when
# there is a real one.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib.sh
install_packages demo
export GLOWPOND_PACKAGES_READY=1
build_demo build/release Release

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${GLOWPOND_HEADLESS:-}" ]; then
    echo "Close the window to quit. Each line is one frame's computation time in milliseconds."
    exec build/release/glowpond
fi

echo "No display: running Glowpond on a virtual one for ${GLOWPOND_SECONDS:-5} seconds."
exec scripts/screenshot.sh build/release/screenshot.png "${GLOWPOND_SECONDS:-5}"
