#!/usr/bin/env bash
# tests/changelog_rule_test.sh SOURCE_DIR: check_changelog
# (scripts/lib/changelog.sh), which scripts/lint.sh runs, takes an
# "## Unreleased" section only first and once, and holds the newest release's
# heading to the version and the day of the release date that the packages
# carry, in whatever time zone the date is written; each fault names the line.
set -uo pipefail
cd "$1" || exit 1
source scripts/lib.sh
source scripts/lib/changelog.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# case_ NAME EXPECT RELEASE_DATE HEADINGS...: a changelog of HEADINGS, each a
# section with one entry, judged against version 1.1 and RELEASE_DATE; EXPECT
# is "pass" or the LINE that the fault must name.
case_() {
    local name=$1 expect=$2 release=$3 output status=0
    shift 3
    printf '# Changelog\n' >"$work/$name.md"
    printf '\n%s\n\n- An entry.\n' "$@" >>"$work/$name.md"
    output=$(check_changelog "$work/$name.md" 1.1 "$release" 2>&1) || status=$?
    if [ "$expect" = pass ]; then
        [ "$status" -eq 0 ] || { echo "$name: expected it to pass, it said: $output"; failed=1; }
    elif [ "$status" -eq 0 ]; then
        echo "$name: expected a fault at line $expect, it passed: $output"
        failed=1
    elif ! grep -q "^$work/$name.md:$expect: " <<<"$output"; then
        echo "$name: expected a fault at line $expect, it said: $output"
        failed=1
    fi
}

date='Mon, 04 Jan 2027 12:00:00 +0000'
case_ released pass "$date" '## 1.1 (2027-01-04)' '## 1.0 (2026-12-17)'
case_ unreleased-first pass "$date" '## Unreleased' '## 1.1 (2027-01-04)' '## 1.0 (2026-12-17)'
case_ in-another-zone pass 'Mon, 04 Jan 2027 23:30:00 -0800' '## Unreleased' '## 1.1 (2027-01-04)'
case_ unreleased-later 7 "$date" '## 1.1 (2027-01-04)' '## Unreleased' '## 1.0 (2026-12-17)'
case_ unreleased-twice 7 "$date" '## Unreleased' '## Unreleased' '## 1.1 (2027-01-04)'
case_ older-release-newest 7 "$date" '## Unreleased' '## 1.0 (2026-12-17)'
case_ wrong-day 3 "$date" '## 1.1 (2027-01-05)' '## 1.0 (2026-12-17)'
case_ no-release 1 "$date" '## Unreleased'

[ "$failed" -ne 0 ] || echo "changelog_rule_test: every case as expected"
exit "$failed"
