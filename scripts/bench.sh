#!/usr/bin/env bash
# scripts/bench.sh [--report [--checks] [OUT.md]] [BENCHMARK_FLAGS...]: builds a
# Release build with the benchmarks (the bench preset, build/bench), runs
# field_bench (every field path this CPU can run, warm, beside the plain
# evaluation, a frame copy and the stamps' build; medians of five repetitions)
# and prints how many times faster the path the demo uses is than the plain
# evaluation, for the field pass alone and for the whole timed part of a frame
# (field pass and motion). BENCHMARK_FLAGS go to Google Benchmark;
# build/bench/bench/field_bench --help lists them.
# With --report it writes the one document the figures live in, OUT.md
# (default docs/performance.md), stamped with the CPU, its features, the cores,
# the compiler, SDL, the commit and the date: each field path warm
# (field_bench) and in the demo's loop (present_bench, on a virtual display)
# beside the frame copy of each, in GLOWPOND_REPORT_ROUNDS rounds (default 3)
# that alternate the two; the stamps' build and size; the parts of a loop turn;
# the running demo's printed frame times beside the loop's copy, from
# scripts/plot.sh (GLOWPOND_REPORT_SECONDS, default 10, renewing
# docs/frame-times.png when OUT.md is under docs/); and the page's bytes, as
# built by the web-release preset, plain and by gzip -9. With --checks it also
# times the checks a contributor runs, each in a fresh clone of HEAD under
# build/report/, first on every core it may use, then on two
# (GLOWPOND_REPORT_TWO_CORES, default 0,1, as taskset -c takes them):
# GLOWPOND_REPORT_CHECKS, a comma-separated list of commands, replaces the
# list it times. Installs what it needs first (the test, plot and web groups).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

if [ "${1:-}" = --report ]; then
    shift
    source scripts/lib/report.sh
    write_report "$@"
    exit 0
fi
build=build/bench
prepare test bench none
build_targets "$build" field_bench >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT

# Medians of several runs: the machine may be shared.
"$build/bench/field_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    "$@" | tee "$results"

# Columns of a median row: name, real time, unit, CPU time, unit, iterations [, label].
awk '
    $1 ~ /_median$/ { name = $1; sub(/_median$/, "", name); time[name] = $2; unit[name] = $3 }
    $1 == "BM_Frame/fast_median" { for (i = 1; i <= NF; ++i) if ($i ~ /^path=/) path = substr($i, 6) }
    END {
        if (path == "" || !("BM_Field/reference" in time) || !(("BM_Field/" path) in time)) {
            print "bench.sh: benchmark results incomplete" > "/dev/stderr"
            exit 1
        }
        printf "\nThe demo uses the %s path.\n", path
        printf "Field pass: reference %.1f %s, %s %.1f %s: %.1fx faster\n",
               time["BM_Field/reference"], unit["BM_Field/reference"], path,
               time["BM_Field/" path], unit["BM_Field/" path],
               time["BM_Field/reference"] / time["BM_Field/" path]
        printf "Whole frame (field pass and motion): reference %.1f %s, fast %.1f %s: %.1fx faster\n",
               time["BM_Frame/reference"], unit["BM_Frame/reference"],
               time["BM_Frame/fast"], unit["BM_Frame/fast"],
               time["BM_Frame/reference"] / time["BM_Frame/fast"]
    }
' "$results"
