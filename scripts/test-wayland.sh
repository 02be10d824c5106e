#!/usr/bin/env bash
# scripts/test-wayland.sh: the window tests on Wayland. Installs what they
# need (the test group's packages, sway, weston, cage and grim), builds the
# test preset (build/test) and runs its Wayland tests (the wayland label: the
# real glowpond through SDL's Wayland driver, its title, application id and
# size, the exact frame read back, a close request, SIGTERM and SIGINT ending
# it with status 0, the compositor killed or ended under it ending it with
# status 1 and the error line, weston's seatless headless backend, and cage,
# which may never map the window) on a fresh headless sway of their own
# (scripts/lib/wayland.sh), with no X display. Beside the suite on Xvfb
# (scripts/test.sh), not instead.
# GLOWPOND_DISPLAY_BASE: names the compositors' runtime directories under /tmp
# (default 99), so that scripts run side by side keep theirs apart.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/wayland.sh
show_help_if_asked "$@"

install_packages test wayland
configure_preset test || fail "configuring the test build"
cmake --build --preset test || fail "building the test build"
on_wayland_display ctest --preset wayland -j"$(nproc)" ||
    fail "the Wayland tests (see ctest's output above)"
