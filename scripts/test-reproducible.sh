#!/usr/bin/env bash
# scripts/test-reproducible.sh: checks that the packages are reproducible.
# Run after scripts/package.sh: runs it again in a fresh clone of this commit,
# in another (temporary) folder and later than the first run, and compares
# each package it makes (the .deb, the RPM, the Windows zip and the web page's
# zip) with the first run's, byte for byte. Where a package differs,
# diffoscope says which files inside it differ and how (the whole report is
# kept beside the package, as PACKAGE.diffoscope.txt), and the check fails.
# Installs what it needs first (install-deps.sh's package group).
# The first run's packages are those in build/package/. They
# must be of this commit as it is: the clone holds only what is
# committed, so a tree with changes is refused.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

build=build/package
started=$SECONDS
packages=$(cd "$build" 2>/dev/null && ls glowpond*.deb glowpond*.rpm glowpond-*-windows-*.zip glowpond-*-web.zip) ||
    fail "not every package is in $build: run scripts/package.sh first"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    fail "the tree has changes that are not committed, which a clone would not hold:" \
        "commit them, run scripts/package.sh, then this. $(git status --porcelain --untracked-files=no | head -n 5 | tr '\n' ' ')"
install_packages package

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git rev-parse HEAD)
clone_head "$work/glowpond" ||
    fail "cloning this tree into $work"
echo "test-reproducible.sh: making the packages again from $commit in $work/glowpond"
(cd "$work/glowpond" && scripts/package.sh) >"$work/package.log" 2>&1 ||
    fail "scripts/package.sh failed in the clone: $(tail -n 20 "$work/package.log")"
again=$work/glowpond/build/package

different=()
for package in $packages; do
    if cmp -s "$build/$package" "$again/$package"; then
        echo "test-reproducible.sh: the same: $(cd "$build" && sha256sum "$package")"
    else
        different+=("$package")
        report=$build/$package.diffoscope.txt
        echo "test-reproducible.sh: $package DIFFERS between the two builds; diffoscope (all of it in $report):"
        diffoscope --no-progress --text "$report" "$build/$package" "$again/$package" >/dev/null 2>&1 || true
        head -n 150 "$report" 2>/dev/null || echo "(diffoscope made no report)"
    fi
done
[ ${#different[@]} -eq 0 ] || fail "not reproducible: ${different[*]} (above)"
echo "test-reproducible.sh: the second build in another clone gave the same packages, byte for byte," \
    "in $((SECONDS - started)) s"
