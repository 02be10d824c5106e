#!/usr/bin/env bash
# Installs what is missing, builds a release build and runs the demo: in a
# window when there is a display, otherwise for a few seconds on a virtual one,
# with a screenshot and a frame-time summary.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target glowpond >/dev/null

if [ -n "${DISPLAY:-}" ] && [ -z "${GLOWPOND_HEADLESS:-}" ]; then
    echo "Close the window to quit. Each line is one frame's computation time in milliseconds."
    exec build/release/glowpond
fi

echo "No display: running Glowpond on a virtual one for ${GLOWPOND_SECONDS:-5} seconds."
exec scripts/screenshot.sh build/release/screenshot.png "${GLOWPOND_SECONDS:-5}"
