#!/usr/bin/env bash
# capture.sh BUILD_DIR SECONDS SCREENSHOT [FRAMES_FILE]
# Runs glowpond on the current X display for SECONDS after its first frame,
# saves a screenshot of its window, closes it the way a window manager would
# and prints a frame-time summary. Fails unless glowpond ends with status 0.
set -euo pipefail

build=$1
seconds=$2
screenshot=$3
frames=${4:-}
source "$(dirname "$0")/lib.sh"

if [ -z "$frames" ]; then
    frames=$(mktemp)
    trap 'rm -f "$frames"' EXIT
fi

shoot() {
    keep_running "$seconds"
    mkdir -p "$(dirname "$screenshot")"
    import -window root -crop 600x600+0+0 +repage "$screenshot"
}
# Two frame lines out: the first frame has been presented.
run_glowpond "$build" "$frames" 2 60 shoot

sort -n "$frames" | awk '
    { t[NR] = $1 }
    END {
        median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "frames %d, median %.3f ms, min %.3f ms, max %.3f ms (exit status 0)\n",
               NR, median, t[1], t[NR]
    }'
echo "screenshot: $screenshot"
