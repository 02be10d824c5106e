#!/usr/bin/env bash
# scripts/test-debian.sh RELEASE [DEB]: Glowpond on a fresh Debian RELEASE, 12
# (bookworm) or 13 (trixie), as a newcomer gets it there: nothing but Debian's
# own packages, its Node.js and npm too (18.20.4 and 9.2.0 on 12, 20.19.2 and
# 9.2.0 on 13). Makes a minimal root of that release from Debian's packages
# once a month (lib/roots.sh's debian_root: mmdebstrap, kept under
# ~/.cache/glowpond/roots/), unpacks it anew into build/roots/debian-CODENAME
# with a fresh clone of this commit (HEAD: what is not committed is not
# tested), and runs in it, as root in a chroot of its own, each command
# installing what it needs as on a fresh machine:
#   GLOWPOND_HEADLESS=1 scripts/demo.sh (status 0, a frame summary, a
#   screenshot) and scripts/test.sh (every test, plain and sanitized, with the
#   release's GCC and SDL: GCC 12 and SDL 2.26 on 12, GCC 14 and SDL 2.32 on
#   13), then scripts/test-wayland.sh (the window tests on a headless sway,
#   with SDL's Wayland driver);
#   the README's other commands (lib/roots.sh's readme_in_root): the demo with
#   SDL's dummy driver (status 1, its "Error in" line) and offscreen driver
#   (frame lines, status 0 on SIGTERM), scripts/web.sh serving the page;
#   scripts/test-web.sh (the WebAssembly build with the release's emscripten,
#   the suite under its Node.js, the page in Chromium, Firefox ESR and
#   WebKitGTK, Lighthouse's audit);
#   scripts/package.sh (the .deb, the RPM, the Windows zip and the web zip);
#   on 13, scripts/test-compilers.sh g++-13 clang++-19 (everything built with
#   warnings as errors, the field tests);
#   with DEB, the .deb that scripts/package.sh made on this machine (Debian
#   12): the release's lintian, installed with apt-get, run from /usr/games
#   and removed (scripts/test-packages.sh deb), the one .deb serving both
#   releases.
# Ends with the time that each of them took.
# Needs root (chroot, mount namespaces); installs mmdebstrap.
# GLOWPOND_DISPLAY_BASE: the first X display number that its virtual displays
# take, in the root too (default 400 on 12 and 300 on 13, away from each other
# and from the other scripts' 99).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
source scripts/lib/roots.sh
show_help_if_asked "$@"

release=${1:-}
case $release in
    12) codename=bookworm display_base=400 ;;
    13) codename=trixie display_base=300 ;;
    *) fail "which Debian release: 12 or 13 (scripts/test-debian.sh RELEASE [DEB])" ;;
esac
deb=${2:-}
[ -z "$deb" ] || [ -f "$deb" ] || fail "no .deb at $deb: run scripts/package.sh first"
started=$SECONDS
# Display numbers of its own, so that it can run beside the other scripts.
export GLOWPOND_DISPLAY_BASE=${GLOWPOND_DISPLAY_BASE:-$display_base}
dir=build/roots/debian-$codename

# note_time STARTED NAME: NAME, begun at SECONDS=STARTED, with its time, for
# the summary at the end.
timings=()
note_time() {
    timings+=("$(printf '%5d s  %s' $((SECONDS - $1)) "$2")")
}
# in_root_timed COMMAND...: COMMAND in the root, which must pass; timed.
in_root_timed() {
    local step_started=$SECONDS
    in_root "$dir" "$@" || fail "$* in $dir (above)"
    note_time "$step_started" "$*"
}

fresh_root "$codename" "$dir"
note_time "$started" "the root, made anew"
step_started=$SECONDS
newcomer_in_root "$dir"
note_time "$step_started" "scripts/demo.sh and scripts/test.sh"
in_root_timed scripts/test-wayland.sh
step_started=$SECONDS
readme_in_root "$dir"
note_time "$step_started" "the README's other commands"
in_root_timed scripts/test-web.sh
in_root_timed scripts/package.sh
[ "$release" != 13 ] || in_root_timed scripts/test-compilers.sh g++-13 clang++-19
if [ -n "$deb" ]; then
    mkdir -p "$dir/root/glowpond/build/package"
    cp "$deb" "$dir/root/glowpond/build/package/"
    # demo.sh's release build holds the tool that closes the program.
    in_root_timed env GLOWPOND_TOOLS=build/release scripts/test-packages.sh deb
fi
echo "test-debian.sh: Debian $release ($codename) passed in $((SECONDS - started)) s:"
printf '%s\n' "${timings[@]}"
