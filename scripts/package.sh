#!/usr/bin/env bash
# scripts/package.sh: makes the packages a user runs with nothing else
# installed, with CPack (see cmake/Packaging.cmake), after installing what it
# needs:
#   glowpond_VERSION_amd64.deb  the demo for Debian: /usr/games/glowpond,
#       stripped and built with Debian's hardening flags, its manual page,
#       desktop entry and icon, README, copyright and changelog; depends on
#       SDL2's runtime library
#   glowpond-VERSION-windows-x86_64.zip  cross-built with MinGW-w64:
#       glowpond.exe with its icon and version resource, SDL2.dll, README.txt,
#       LICENSE.txt and SDL's licence, in a folder of that name
# scripts/test-packages.sh checks both and runs each as a user would.
# GLOWPOND_BUILD names the folder (default build/package): the packages land
# there, built from its linux/ and windows/ builds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

build=${GLOWPOND_BUILD:-build/package}

fail() {
    echo "package.sh: FAILED: $*" >&2
    exit 1
}

install_packages demo windows package || fail "installing the packages"
prefix=$(scripts/windows-deps.sh) || fail "cross-building SDL2 for Windows"

# The demo alone, as released: no tests, no benchmarks.
demo_only=(-DCMAKE_BUILD_TYPE=Release -DGLOWPOND_TESTS=OFF -DGLOWPOND_BENCH=OFF)
# Compiled and linked with the flags Debian builds its own packages with,
# hardening included (fortified functions, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build/linux" "${demo_only[@]}" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null ||
    fail "configuring $build/linux"
# close_request: test-packages.sh closes the packaged programs with it.
build_targets "$build/linux" glowpond close_request >/dev/null || fail "building $build/linux"
cmake -S . -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/x86_64-w64-mingw32.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" "${demo_only[@]}" >/dev/null || fail "configuring $build/windows"
build_targets "$build/windows" glowpond >/dev/null || fail "building $build/windows"

rm -f "$build"/glowpond*.deb "$build"/glowpond*.zip
(cd "$build" && cpack --config linux/CPackConfig.cmake -G DEB >/dev/null) ||
    fail "making the .deb (cpack's own log is under $build/_CPack_Packages)"
(cd "$build" && cpack --config windows/CPackConfig.cmake -G ZIP >/dev/null) ||
    fail "making the zip (cpack's own log is under $build/_CPack_Packages)"
ls "$build"/glowpond*.deb "$build"/glowpond*.zip
