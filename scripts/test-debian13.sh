#!/usr/bin/env bash
# scripts/test-debian13.sh [DEB]: Glowpond on Debian 13 (trixie), as a
# newcomer gets it there. Makes a minimal Debian 13 root from Debian's
# packages once a month (lib/roots.sh's debian_root: mmdebstrap, kept under
# ~/.cache/glowpond/roots/), unpacks it anew into build/roots/debian-trixie with
# a fresh clone of this commit (HEAD: what is not committed is not tested),
# and runs in it, as root in a chroot of its own:
#   GLOWPOND_HEADLESS=1 scripts/demo.sh (status 0, a frame summary, a
#   screenshot) and scripts/test.sh (every test, plain and sanitized, with
#   Debian 13's GCC 14 and SDL 2.32), each installing what it needs as on a
#   fresh machine, and scripts/test-wayland.sh (the window tests on a headless
#   sway);
#   scripts/test-compilers.sh g++-13 clang++-19 (everything built with
#   warnings as errors, the field tests);
#   with DEB, the .deb that scripts/package.sh made on Debian 12: trixie's
#   lintian, installed with apt-get, run from /usr/games and removed
#   (scripts/test-packages.sh deb), the one .deb serving both releases.
# Needs root (chroot, mount namespaces); installs mmdebstrap.
# GLOWPOND_DISPLAY_BASE: the first X display number that its virtual displays
# take, in the root too (default 300, away from the other scripts' 99).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
source scripts/lib/roots.sh
show_help_if_asked "$@"

deb=${1:-}
[ -z "$deb" ] || [ -f "$deb" ] || fail "no .deb at $deb: run scripts/package.sh first"
started=$SECONDS
# Display numbers of its own, so that it can run beside the other scripts.
export GLOWPOND_DISPLAY_BASE=${GLOWPOND_DISPLAY_BASE:-300}
dir=build/roots/debian-trixie
fresh_root trixie "$dir"

newcomer_in_root "$dir"
in_root "$dir" scripts/test-wayland.sh || fail "scripts/test-wayland.sh in $dir (above)"
in_root "$dir" scripts/test-compilers.sh g++-13 clang++-19 || fail "scripts/test-compilers.sh in $dir (above)"
if [ -n "$deb" ]; then
    mkdir -p "$dir/root/glowpond/build/package"
    cp "$deb" "$dir/root/glowpond/build/package/"
    # demo.sh's release build holds the tool that closes the program.
    in_root "$dir" env GLOWPOND_TOOLS=build/release scripts/test-packages.sh deb ||
        fail "scripts/test-packages.sh deb in $dir, on $deb (above)"
fi
echo "test-debian13.sh: Debian 13 passed in $((SECONDS - started)) s"
