#!/usr/bin/env bash
# scripts/bench.sh [BENCHMARK_FLAGS...]: builds a Release build with the
# benchmarks, runs field_bench (every field path this CPU can run, warm, beside
# the plain evaluation, a frame copy and the stamps' build; medians of five
# repetitions) and prints how many times faster the path the demo uses is than
# the plain evaluation, for the field pass alone and for the whole timed part
# of a frame (field pass and motion). BENCHMARK_FLAGS go to Google Benchmark;
# build/bench/bench/field_bench --help lists them.
# It builds the bench preset (build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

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
