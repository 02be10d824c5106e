#!/usr/bin/env bash
# tests/configure_preset_test.sh SOURCE_DIR: configure_preset (scripts/lib.sh),
# through which every script configures a build, refuses a build folder that
# was configured by hand or by another preset, names who configured it, and
# leaves it as it was: a script never changes the type or the options of a
# build it did not make.
set -uo pipefail
cd "$1" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# refused NAME CACHE_LINE PRESET WHO: a folder whose cache holds CACHE_LINE
# (and a Debug build type) must be refused by configure_preset PRESET, which
# says it was configured by WHO.
refused() {
    local dir=$work/$1 output status=0
    mkdir -p "$dir"
    printf '%s\nCMAKE_BUILD_TYPE:STRING=Debug\n' "$2" >"$dir/CMakeCache.txt"
    cp "$dir/CMakeCache.txt" "$work/$1.before"
    output=$(GLOWPOND_PACKAGES_READY=1 bash -c 'source scripts/lib.sh && configure_preset "$1" -B "$2"' \
        configure_preset_test "$3" "$dir" 2>&1) || status=$?
    if [ "$status" -eq 0 ]; then
        echo "configure_preset $3 went ahead in a folder configured by $4: $output"
        failed=1
    elif ! grep -q "configured by $4, not by the preset $3" <<<"$output"; then
        echo "configure_preset $3 refused a folder configured by $4, but said: $output"
        failed=1
    elif ! cmp -s "$dir/CMakeCache.txt" "$work/$1.before"; then
        echo "configure_preset $3 refused a folder configured by $4, but changed its cache"
        failed=1
    fi
}

refused by-hand '' release hand
refused by-another-preset 'GLOWPOND_PRESET:STRING=test' sanitize 'the preset test'
[ "$failed" -eq 0 ] && echo "configure_preset refuses what it did not configure, and leaves it as it was"
exit "$failed"
