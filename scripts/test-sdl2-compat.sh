#!/usr/bin/env bash
# scripts/test-sdl2-compat.sh: Glowpond on SDL 2 as the next releases ship it,
# sdl2-compat (SDL 2's interface over SDL 3), which Debian's release in the
# making, forky, installs as libsdl2-dev (Fedora 42 ships it too). Makes a
# minimal forky root once a month (lib/roots.sh's debian_root, kept under
# ~/.cache/glowpond/roots/), unpacks it anew into build/roots/debian-forky with
# a fresh clone of this commit (HEAD), and runs in it, as root in a chroot of
# its own, GLOWPOND_HEADLESS=1 scripts/demo.sh and scripts/test.sh, as on a
# fresh machine: every test against sdl2-compat, with forky's own compilers;
# then scripts/test-wayland.sh, the window tests on a headless sway.
# forky changes every day, its compilers and CMake with it, so CI runs this as
# a report that does not fail the run.
# Needs root (chroot, mount namespaces); installs mmdebstrap.
# GLOWPOND_DISPLAY_BASE: the first X display number that its virtual displays
# take, in the root too (default 500, away from the other scripts' 99).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
source scripts/lib/roots.sh
show_help_if_asked "$@"

started=$SECONDS
# Display numbers of its own, so that it can run beside the other scripts.
export GLOWPOND_DISPLAY_BASE=${GLOWPOND_DISPLAY_BASE:-500}
dir=build/roots/debian-forky
fresh_root forky "$dir"

newcomer_in_root "$dir"
in_root "$dir" scripts/test-wayland.sh || fail "scripts/test-wayland.sh in $dir (above)"
# shellcheck disable=SC2016 # dpkg-query's own ${field} syntax
sdl=$(in_root "$dir" dpkg-query -W -f='${source:Package} ${Version}' libsdl2-dev)
[ "${sdl%% *}" = sdl2-compat ] || fail "forky's libsdl2-dev comes from $sdl, not from sdl2-compat"
echo "test-sdl2-compat.sh: passed against $sdl in $((SECONDS - started)) s"
