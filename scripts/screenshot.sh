#!/usr/bin/env bash
# screenshot.sh [OUT.png] [SECONDS]: builds the release demo, runs it on a
# virtual display for SECONDS (default 3) and saves its window as OUT.png
# (default docs/screenshot.png).
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-docs/screenshot.png}
seconds=${2:-3}
source scripts/lib.sh
install_packages demo
build_demo build/release Release
xvfb-run -a -s "-screen 0 600x600x24" scripts/capture.sh build/release "$seconds" "$out"
