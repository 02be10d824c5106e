#!/usr/bin/env bash
# scripts/plot.sh [--display] SECONDS [OUT.png]: runs glowpond for SECONDS on a
# virtual display (with --display: on the current one, $DISPLAY), closes it the
# way a window manager would and turns its frame times into OUT.png (default
# build/pictures/frame-times.png; give docs/frame-times.png to renew the
# documents' picture): time per frame and a histogram, median and 99th
# percentile marked. Prints a one-line summary.
# It builds and runs the release preset's build (build/release).
# GLOWPOND_ON_DISPLAY is the script's own: prepare (lib/run.sh) sets it for the
# second run, on the virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

screen=640x640x24
if [ "${1:-}" = "--display" ]; then
    [ -n "${DISPLAY:-}" ] || { echo "plot: --display needs DISPLAY" >&2; exit 2; }
    screen=none
    shift
fi
[ $# -ge 1 ] || { echo "usage: plot.sh [--display] SECONDS [OUT.png]" >&2; exit 2; }
seconds=$1
png=${2:-build/pictures/frame-times.png}
build=build/release

prepare plot release "$screen" "$@"

frames=$(mktemp)
trap 'rm -f "$frames"' EXIT
run() { keep_running "$seconds"; }
run_glowpond "$build" "$frames" 1 60 run

read -r count median p99 fastest slowest < <(frame_stats "$frames")
where=$([ -n "${GLOWPOND_ON_DISPLAY:-}" ] && echo "virtual display" || echo "display $DISPLAY")
summary=$(printf '%d frames in %s s on the %s: median %.3f ms, 99th percentile %.3f ms, min %.3f ms, max %.3f ms' \
    "$count" "$seconds" "$where" "$median" "$p99" "$fastest" "$slowest")

mkdir -p "$(dirname "$png")"
# Both panels stop at twice the 99th percentile so that a few stalls do not
# squeeze the rest into one bar; the panel title says how many it leaves out.
gnuplot <<GNUPLOT
set terminal pngcairo size 1000,720 font "sans,10"
set output "$png"
median = $median
count = $count
p99 = $p99
top = 2 * p99
over = 0
stats "$frames" using (\$1 > top ? 1 : 0) nooutput
over = STATS_sum
set multiplot layout 2,1 title "Glowpond frame times (field pass and ball motion), $count frames"
set grid
set key top right opaque
set title sprintf("Time per frame (axis ends at twice the 99th percentile, %.3f ms)", top)
set xlabel "frame"
set ylabel "ms"
set xrange [0:count - 1]
set yrange [0:top]
plot "$frames" using 0:1 with lines lc rgb "#4a7ab0" title "frame time", \
     median with lines lw 2 lc rgb "#208040" title sprintf("median %.3f ms", median), \
     p99 with lines lw 2 dt 2 lc rgb "#c03020" title sprintf("99th percentile %.3f ms", p99)
set title sprintf("Histogram (%d frames above %.3f ms not shown)", over, top)
set xlabel "ms"
set ylabel "frames"
set xrange [0:top]
set yrange [0:*]
width = top / 80.0
bin(x) = width * floor(x / width) + width / 2
set boxwidth width
set style fill solid 0.6 noborder
set arrow 1 from median, graph 0 to median, graph 1 nohead lw 2 lc rgb "#208040"
set arrow 2 from p99, graph 0 to p99, graph 1 nohead lw 2 dt 2 lc rgb "#c03020"
plot "$frames" using (bin(\$1)):(\$1 <= top ? 1 : 0) smooth frequency with boxes \
     lc rgb "#4a7ab0" title "frames per bin", \
     NaN with lines lw 2 lc rgb "#208040" title "median", \
     NaN with lines lw 2 dt 2 lc rgb "#c03020" title "99th percentile"
unset multiplot
GNUPLOT

echo "$summary"
echo "plot: $png"
