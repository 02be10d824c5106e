#!/usr/bin/env bash
# tests/figures_rule_test.sh SOURCE_DIR: scripts/check-drift.mjs keeps the
# measured figures where they belong: in the report that scripts/bench.sh
# --report writes, which must say so, and in the history (CHANGELOG.md and a
# "What was tried" section) with their CPU and date. Each case edits a copy of
# the tree's documents and expects the check to pass, or to fail naming the
# file and line of the figure.
set -uo pipefail
cd "$1" || exit 1
# The check runs under Node.js, which scripts/lint.sh installs (its lint
# group) and a test build alone does not: without it, skipped.
command -v node >/dev/null || { echo "figures_rule: no node on the PATH (scripts/lint.sh installs it): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of what git tracks, as a repository of its own: the check reads the
# files git tracks.
mkdir "$work/base"
git ls-files -z | xargs -0 cp --parents -t "$work/base"
git -C "$work/base" init -q && git -C "$work/base" add -A

failed=0
# case_ NAME EXPECT FILE TEXT: appends TEXT (a paragraph) to FILE in a fresh
# copy, or with FILE given as FILE:sed, runs TEXT as a sed script on it; runs
# the check; EXPECT is "pass" or the FILE:LINE that the failure must name.
case_() {
    local name=$1 expect=$2 file=$3 text=$4 copy=$work/$1 output status=0
    cp -a "$work/base" "$copy"
    if [ "${file%:sed}" != "$file" ]; then
        file=${file%:sed}
        sed -i -e "$text" "$copy/$file"
    else
        printf '\n%s\n' "$text" >>"$copy/$file"
    fi
    git -C "$copy" add -A
    output=$(cd "$copy" && node scripts/check-drift.mjs 2>&1) || status=$?
    if [ "$expect" = pass ]; then
        [ "$status" -eq 0 ] || { echo "$name: expected the check to pass, it said: $output"; failed=1; }
    elif [ "$status" -eq 0 ]; then
        echo "$name: expected the check to fail at $expect, it passed: $output"
        failed=1
    elif ! grep -q "^$expect: " <<<"$output"; then
        echo "$name: expected a failure at $expect, it said: $output"
        failed=1
    fi
}

lines() { wc -l <"$work/base/$1"; }

case_ tree-as-it-is pass README.md "More words, no figure."
case_ time-in-platforms "docs/platforms.md:$(($(lines docs/platforms.md) + 2))" docs/platforms.md \
    "The pass takes 0.41 ms here."
case_ ratio-in-contributing "CONTRIBUTING.md:$(($(lines CONTRIBUTING.md) + 2))" CONTRIBUTING.md \
    "The page runs at 1.3× the native path."
case_ time-in-a-code-block "README.md:$(($(lines README.md) + 3))" README.md \
    $'```\nframes 10, median 0.367 ms\n```'
case_ not-measured pass docs/framework.md \
    "Each test may take 600 s. <!-- not measured: the presets' timeout -->"
case_ history-with-cpu-and-date pass CHANGELOG.md \
    "- On an AMD EPYC Zen 5, 4 January 2027: the pass 41 µs."
case_ history-without-date "CHANGELOG.md:$(($(lines CHANGELOG.md) + 2))" CHANGELOG.md \
    "- On an AMD EPYC Zen 5: the pass 41 µs."
case_ what-was-tried pass docs/frame.md \
    "On a Zen 5, 4 January 2027, a form tried: 12 µs slower."
# shellcheck disable=SC2016 # the backquotes are the report's own, not a command
case_ report-without-its-stamp docs/performance.md:1 docs/performance.md:sed 's/^Written by `scripts/Typed by `scripts/' 

if [ "$failed" -eq 0 ]; then
    echo "figures_rule_test: every case as expected"
fi
exit "$failed"
