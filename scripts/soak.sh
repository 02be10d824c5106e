#!/usr/bin/env bash
# scripts/soak.sh [FRAMES]: runs glowpond on a virtual display for FRAMES frames
# (default 20000), then closes it the way a window manager would. Fails unless
# resident memory at the end is within 1 MB of what it was at frame 1000, every
# output line is one well-formed "%f" frame time, and the exit status is 0.
# It builds and runs the release preset's build (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

frames=${1:-20000}
build=build/release
early=1000
[ "$frames" -gt "$early" ] || { echo "soak: FRAMES must exceed $early" >&2; exit 2; }

prepare demo release 640x640x24 "$@"

out=$(mktemp)
trap 'rm -f "$out"' EXIT

# Resident set size in kB, as the kernel counts it.
# shellcheck disable=SC2317 # called by measure, below
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status"; }

# run_glowpond calls measure by name, which shellcheck takes for unreachable
# code (SC2317) in a script that ends in exit.
# shellcheck disable=SC2317
measure() {
    rss_early=$(rss)
    lines_early=$(wc -l <"$out")
    # At least 20 frames a second, however busy the machine.
    wait_for_frames "$out" "$frames" $((60 + frames / 20))
    rss_end=$(rss)
    lines_end=$(wc -l <"$out")
}
start=$SECONDS
run_glowpond "$build" "$out" "$early" 60 measure

total=$(wc -l <"$out")
malformed=$(grep -cvE '^[0-9]+\.[0-9]{6}$' "$out" || true)
growth=$((rss_end - rss_early))
echo "soak: $total frames in $((SECONDS - start)) s; VmRSS ${rss_early} kB at frame ${lines_early}," \
    "${rss_end} kB at frame ${lines_end} (${growth} kB); ${malformed} malformed lines; exit status 0"

failed=0
if [ "${growth#-}" -ge 1024 ]; then
    echo "soak: resident memory moved by ${growth} kB, 1 MB or more" >&2
    failed=1
fi
if [ "$malformed" -ne 0 ]; then
    echo "soak: lines that are not \"%f\" frame times:" >&2
    grep -nvE '^[0-9]+\.[0-9]{6}$' "$out" | head -n 5 >&2
    failed=1
fi
exit "$failed"
