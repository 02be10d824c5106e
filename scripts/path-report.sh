#!/usr/bin/env bash
# scripts/path-report.sh: one line on how the demo's choice of field path
# fares on this CPU. The demo runs the first path of a fixed table that this
# CPU can run (demo/field/paths.cpp), in an order measured on one CPU; others
# may order them differently. Builds the bench preset's present_bench
# (build/bench), times each path this CPU runs in the demo's loop beside the
# loop's copy of a ready frame (medians of three runs, on a virtual display),
# and prints the CPU, each path's time, the copy's, and whether the demo's path
# is the fastest within 5 %. A report: it fails only where it cannot measure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

install_packages test
configure_preset bench
build_targets build/bench present_bench >/dev/null
results=build/bench/path-report.txt
on_virtual_display 1280x1024x24 build/bench/bench/present_bench --benchmark_filter='Loop(Compute|Copy)' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true >"$results" 2>&1 ||
    fail "present_bench: $(tail -n 20 "$results")"

# The CPU by name, and by family and model, which name the generation where the
# name alone does not ("AMD EPYC").
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
family=$(sed -n 's/^cpu family[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
model=$(sed -n 's/^model[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
[ -z "$family" ] || cpu+=" (family $family, model $model)"

# Median rows: name, time, unit, CPU time, unit, iterations [, label: path=NAME [demo]].
awk -v cpu="${cpu:-$(uname -m)}" '
    $1 ~ /LoopCompute\/[0-9]+.*_median$/ {
        for (i = 1; i <= NF; ++i) if ($i ~ /^path=/) name = substr($i, 6)
        demo = $NF == "demo"
        paths[++n] = name; time[name] = $2
        if (demo) chosen = name
    }
    $1 ~ /LoopCopy.*_median$/ { copy = $2 }
    END {
        if (n == 0 || chosen == "" || copy == "") {
            print "path-report.sh: present_bench gave no loop times" > "/dev/stderr"
            exit 1
        }
        best = chosen
        line = "path report: " cpu ":"
        for (i = 1; i <= n; ++i) {
            p = paths[i]
            line = line sprintf(" %s %.1f us%s,", p, time[p], p == chosen ? " (demo)" : "")
            if (time[p] < time[best]) best = p
        }
        line = line sprintf(" copy %.1f us; ", copy)
        if (time[chosen] <= 1.05 * time[best])
            line = line sprintf("the demo'"'"'s path %s is the fastest within 5 %%", chosen)
        else
            line = line sprintf("the demo'"'"'s path %s is %.0f %% slower than %s", chosen,
                                100 * (time[chosen] / time[best] - 1), best)
        print line
    }' "$results"
