#!/usr/bin/env bash
# capture.sh BUILD_DIR SECONDS SCREENSHOT [FRAMES_FILE]
# Runs glowpond on the current X display for SECONDS, saves a screenshot of its
# window, closes it the way a window manager would and prints a frame-time
# summary. Exits with glowpond's own status.
set -euo pipefail

build=$1
seconds=$2
screenshot=$3
frames=${4:-$(mktemp)}

"$build/glowpond" >"$frames" &
pid=$!
sleep "$seconds"
mkdir -p "$(dirname "$screenshot")"
import -window root -crop 600x600+0+0 +repage "$screenshot"
"$build/tools/close_request" Glowpond 5000
status=0
wait "$pid" || status=$?

sort -n "$frames" | awk -v status="$status" '
    { t[NR] = $1 }
    END {
        if (NR == 0) { print "no frames"; exit }
        median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "frames %d, median %.3f ms, min %.3f ms, max %.3f ms (exit status %d)\n",
               NR, median, t[1], t[NR], status
    }'
echo "screenshot: $screenshot"
exit "$status"
