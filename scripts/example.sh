#!/usr/bin/env bash
# scripts/example.sh: installs Glowpond into a fresh temporary prefix, where
# glowpond must be in bin/, builds examples/ against the installed package as a
# project of its own (warnings as errors), runs the example on a virtual
# display until its window shows what it draws, then closes it the way a window
# manager's close button does. Fails unless the example ends with status 0
# after drawing frames. Installs from the release preset's build
# (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

build=build/release
title="Glowpond framework example"
ray="#FABE3C" # the colour of the example's lines, rgb(250, 190, 60)

# -noreset: the screenshots that wait for the window connect and leave before
# the example has connected, and a server that reset whenever its last client
# left would refuse the example's connection meanwhile.
prepare demo release "640x480x24 -noreset"

started=$SECONDS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "installing $build into $work/prefix"
[ -x "$work/prefix/bin/glowpond" ] || fail "the install has no bin/glowpond"
# Only the prefix is offered: the example must find the installed package, not
# this build tree.
cmake -S examples -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" >/dev/null ||
    fail "configuring examples/ against $work/prefix"
grep -qx "GlowpondFramework_DIR:PATH=$work/prefix/.*" "$work/build/CMakeCache.txt" ||
    fail "examples/ found GlowpondFramework somewhere else than in $work/prefix"
build_targets "$work/build" >/dev/null || fail "building examples/"

# The example runs until a screenshot of the display shows its lines; then its
# window is closed and how it ended is checked.
"$work/build/drifting_shapes" >"$work/output" &
program_pid=$!
deadline=$((SECONDS + 60))
# The whole screen: asked for a window by a name it does not know yet,
# import waits for a mouse click instead. grep reads all of convert's output
# (no -q), or convert's broken pipe would fail the pipeline.
until timeout 10 import -window root "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" txt:- | grep "$ray" >/dev/null; do
    kill -0 "$program_pid" 2>/dev/null || fail "the example ended before its window showed its lines"
    [ "$SECONDS" -lt "$deadline" ] || fail "the screen did not show the example's lines in 60 s"
    sleep 0.1
done
close_and_wait "$build" "$title" 30
grep -qE '^drew [1-9][0-9]* frames$' "$work/output" ||
    fail "the example's last words were not \"drew N frames\": $(cat "$work/output")"
echo "example.sh: the example $(cat "$work/output") and ended with status 0"
echo "example.sh: installed, built against the package and ran in $((SECONDS - started)) s"
