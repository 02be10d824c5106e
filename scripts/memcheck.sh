#!/usr/bin/env bash
# scripts/memcheck.sh [FRAMES]: runs glowpond under valgrind's memcheck on a
# virtual display for FRAMES frames (default 20), ends it with a close request
# and fails if memcheck saw, anywhere in Glowpond's own code, a block definitely
# or indirectly lost, or an invalid read, write or free. What third-party
# libraries (Mesa's llvmpipe above all) leak or do is reported, not judged.
# Valgrind's logs go to the build directory's memcheck/; the last line says
# "memcheck: PASSED: ..." or "memcheck: FAILED: ...".
# It runs the test preset's build (build/test), whose debug information
# valgrind's stacks need.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

frames=${1:-20}
build=build/test

prepare test test 640x640x24 "$@"

out=$(mktemp)
logs=$build/memcheck
rm -rf "$logs"
mkdir -p "$logs"
trap 'rm -f "$out"' EXIT
echo "memcheck: valgrind's reports go to $logs"
start=$SECONDS
# One log per process (a library may fork), full source paths so that the
# project's frames are told apart by directory. Everything is slower under
# valgrind: each wait may last ten minutes.
run_glowpond "$build" "$out" "$frames" 600 : \
    valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
    --num-callers=50 --fullpath-after= --log-file="$logs/%p.log"

# Each of memcheck's reports is a run of lines ended by an empty one: a header,
# a stack, and for an invalid access the stacks of the block it hit. A report
# is the project's when the first frame of one of those stacks outside
# valgrind's own allocator wrappers is in a file of this repository: the code
# that allocated a lost block, made a bad access, or owns the block it hit.
root=$PWD/
findings=$(awk -v root="$root" '
    { sub(/^==[0-9]+== ?/, "") }
    /^$/ {
        if (kind && ours) { print block; print "" }
        block = ""; kind = 0; ours = 0; first = 0; next
    }
    {
        block = block (block == "" ? "" : "\n") $0
        if (block == $0) {
            kind = $0 ~ /are (definitely|indirectly) lost in loss record/ ||
                   $0 ~ /^(Invalid (read|write|free)|Mismatched free)/
            first = 1
            next
        }
        if ($0 ~ /(alloc|free)\047d( at)?$/) { first = 1; next }
        if (first && $0 ~ /^ +(at|by) 0x/ && $0 !~ /vgpreload_memcheck/) {
            if (index($0, root) > 0) ours = 1
            first = 0
        }
    }' "$logs"/*.log)

echo "memcheck: $(wc -l <"$out") frames in $((SECONDS - start)) s, exit status 0"
echo "valgrind's totals, third-party libraries included (only Glowpond's own code is judged):"
grep -E 'definitely lost:|indirectly lost:|ERROR SUMMARY' "$logs/$program_pid.log" |
    sed 's/^==[0-9]*== /  /'
if [ -n "$findings" ]; then
    echo "memcheck: in Glowpond's own code:" >&2
    echo "$findings" >&2
    echo "memcheck: FAILED: loss or invalid access in Glowpond's own code (above)" >&2
    exit 1
fi
echo "memcheck: PASSED: no loss and no invalid access in Glowpond's own code"
