#!/usr/bin/env bash
# scripts/test-aarch64.sh [CMAKE_ARGS...]: cross-builds the aarch64 preset
# (build/aarch64: the whole tree for 64-bit ARM with Debian's cross toolchain,
# warnings as errors), and runs the whole test suite under qemu's user-mode
# emulation on a virtual display. CMAKE_ARGS go to the build's configuration. Installs what it needs
# first (Debian or Ubuntu, as root or with sudo); does nothing there when all
# is in place. Exits non-zero on any failure, naming what failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

build=build/aarch64
started=$SECONDS

# --- Packages -----------------------------------------------------------------

install_packages aarch64 || fail "installing the aarch64 packages"

# --- The kernel hands arm64 executables to qemu ---------------------------------
# The tests start glowpond and their helpers themselves (posix_spawn), so the
# emulator ctest puts in front of each test binary is not enough.

binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qemu-aarch64
if [ ! -e "$binfmt/status" ]; then
    run_as_root mount -t binfmt_misc binfmt_misc "$binfmt" ||
        fail "cannot mount binfmt_misc on $binfmt"
fi
if [ ! -e "$entry" ]; then
    # Where binfmt-support is installed the package's entry can be imported;
    # elsewhere, where no systemd-binfmt has run (a container, say), register
    # it by hand with the rule qemu-user-binfmt keeps for systemd-binfmt.
    if command -v update-binfmts >/dev/null 2>&1; then
        run_as_root update-binfmts --enable qemu-aarch64 >/dev/null 2>&1 || true
    fi
fi
if [ ! -e "$entry" ]; then
    rule=$(grep -hs '^:qemu-aarch64:' /usr/lib/binfmt.d/qemu-aarch64.conf) ||
        fail "qemu-user-binfmt's rule /usr/lib/binfmt.d/qemu-aarch64.conf is missing"
    echo "$rule" | run_as_root tee "$binfmt/register" >/dev/null ||
        fail "cannot register qemu-aarch64 with binfmt_misc"
fi
if [ "$(head -n 1 "$entry")" != enabled ]; then
    echo 1 | run_as_root tee "$entry" >/dev/null || fail "cannot enable $entry"
fi
interpreter=$(sed -n 's/^interpreter //p' "$entry")
[ -x "$interpreter" ] || fail "$entry hands arm64 programs to $interpreter, which is missing"

# --- Build ----------------------------------------------------------------------

configure_preset aarch64 "$@" || fail "configuring the cross build in $build"
# Every library must be the target's; the cross linker would reject the host's,
# but this says which one was picked up.
if host_paths=$(grep -E '^[A-Za-z_].*/(x86_64|i386)-linux-gnu' "$build/CMakeCache.txt"); then
    fail "the cross build found host libraries:"$'\n'"$host_paths"
fi
cmake --build --preset aarch64 || fail "cross-building in $build"

# The kernel must run an arm64 program by itself, as the tests' children are.
"$build/tests/color_test" --gtest_list_tests >/dev/null ||
    fail "the kernel does not run arm64 programs (binfmt_misc entry $entry)"

# --- Tests ----------------------------------------------------------------------

# Emulation is slow: the preset allows each test longer.
test_preset aarch64 ||
    fail "tests under emulation (see the ctest output above)"

echo "test-aarch64.sh: aarch64 build and tests passed in $((SECONDS - started)) s"
