#!/usr/bin/env bash
# scripts/screenshot.sh [OUT.png] [SECONDS]: builds the release demo, runs it on
# a virtual display for SECONDS (default 3), saves its window as OUT.png
# (default build/pictures/screenshot.png; give docs/screenshot.png to renew the
# front page's) and prints a frame-time summary.
# It builds and runs the release preset's build (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

out=${1:-build/pictures/screenshot.png}
seconds=${2:-3}
build=build/release
# A screen the size of the window: the screenshot is of the screen.
prepare demo release field "$@"
capture "$build" "$seconds" "$out"
