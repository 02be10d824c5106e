#!/usr/bin/env bash
# scripts/test-windows.sh [CMAKE_ARGS...]: cross-builds the windows preset
# (build/windows: the whole tree for 64-bit Windows with MinGW-w64, warnings as
# errors) against SDL2, GoogleTest
# and Google Benchmark cross-built from Debian's source packages
# (scripts/windows-deps.sh), builds examples/ against its installed package,
# and runs the whole test suite under Wine on a virtual display, the
# end-to-end and fatal tests against glowpond.exe included. CMAKE_ARGS go to
# the build's configuration. Installs what it needs first (Debian or Ubuntu,
# as root or with sudo); does nothing there when all is in place. Exits
# non-zero on any failure, naming what failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
show_help_if_asked "$@"

build=build/windows

# --- On the virtual display ----------------------------------------------------
# `scripts/test-windows.sh --wine-session PREFIX COMMAND...` runs COMMAND with
# one Wine server kept up for all of it: started, with its prefix made ready,
# before COMMAND, so that no test waits for Wine's cold start, and ended after.
if [ "${1:-}" = --wine-session ]; then
    wine_environment "$PWD/$build/wine" "$2/bin"
    shift 2
    # One that an earlier run left behind for this prefix would not stay up.
    wineserver --kill 2>/dev/null || true
    # The server needs the folder; wineboot fills it.
    mkdir -p "$WINEPREFIX"
    wineserver --persistent || fail "cannot start a Wine server for $WINEPREFIX"
    trap 'wineserver --kill 2>/dev/null || true' EXIT
    "${fixed_layout[@]}" wineboot --init >/dev/null 2>&1 || fail "wineboot could not make $WINEPREFIX ready"
    "$@"
    exit
fi

started=$SECONDS

# --- Packages and the cross-built dependencies ---------------------------------

install_packages windows || fail "installing the Windows packages"
prefix=$(scripts/windows-deps.sh) || fail "cross-building SDL2, GoogleTest and Google Benchmark"
wine_environment "$PWD/$build/wine" "$prefix/bin"
export GLOWPOND_WINDOWS_DEPS=$prefix

# --- Build ----------------------------------------------------------------------

configure_preset windows "$@" || fail "configuring the cross build in $build"
# Every library must be Windows': the host's would not link, but this says which
# one was picked up.
if host_paths=$(grep -E '^[A-Za-z_].*=/usr/(lib|include)/' "$build/CMakeCache.txt"); then
    fail "the cross build found host libraries:"$'\n'"$host_paths"
fi
cmake --build --preset windows || fail "cross-building in $build"
# The example, as a Windows user of the framework builds it: a project of its
# own against the installed package.
installed=$PWD/$build/installed
rm -rf "$installed"
cmake --install "$build" --prefix "$installed" >/dev/null || fail "installing into $installed"
{ cmake -S examples -B "$build/example" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/x86_64-w64-mingw32.cmake" \
    -DCMAKE_PREFIX_PATH="$installed;$prefix" >/dev/null &&
    build_targets "$build/example" >/dev/null; } || fail "building examples/ against $installed"
echo "test-windows.sh: built in $((SECONDS - started)) s"

# --- Tests ----------------------------------------------------------------------

test_preset windows scripts/test-windows.sh --wine-session "$prefix" ||
    fail "tests under Wine (see the ctest output above)"

echo "test-windows.sh: Windows build and tests passed in $((SECONDS - started)) s"
