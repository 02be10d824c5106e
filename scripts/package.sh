#!/usr/bin/env bash
# Makes the packages a user installs or unpacks, with CPack (see
# cmake/Packaging.cmake), installing what it needs first:
#   a .deb and an RPM of the demo for Linux, each depending on SDL2's runtime
#   library; a zip for Windows with glowpond.exe, SDL2.dll, the README and
#   SDL's licence, cross-built with MinGW-w64; and the web page's folder as a
#   zip, built with emscripten.
# The same commit gives the same bytes in any folder at any time: every time in
# the packages is the release's (SOURCE_DATE_EPOCH), and the compilers record
# this tree and the build folder under fixed names. scripts/test-packages.sh
# runs the packages as a user would; scripts/test-reproducible.sh builds them a
# second time in another clone and compares.
#   scripts/package.sh
#   GLOWPOND_BUILD names the folder (default build/package): the packages land
#   there, built from its deb/, rpm/, windows/ and web/ builds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

build=${GLOWPOND_BUILD:-build/package}

fail() {
    echo "package.sh: FAILED: $*" >&2
    exit 1
}

install_packages demo windows package web || fail "installing the packages"
prefix=$(scripts/windows-deps.sh) || fail "cross-building SDL2 for Windows"
scripts/web-deps.sh || fail "building SDL 2 for Emscripten"

mkdir -p "$build"
# Where this tree and the build folder happen to be, mapped to fixed names in
# everything the compilers write (debug information, which the linker's build
# id sums even once it is stripped, and __FILE__). The build folder's map
# comes last, so that it wins where the folder lies inside the tree.
maps="-ffile-prefix-map=$PWD=. -ffile-prefix-map=$(cd "$build" && pwd)=build"
# The demo alone, as released: no tests, no benchmarks.
demo_only=(-DCMAKE_BUILD_TYPE=Release -DGLOWPOND_TESTS=OFF -DGLOWPOND_BENCH=OFF)
# Linux: compiled and linked with the flags Debian builds its own packages
# with, hardening included (fortified functions, read-only relocations bound
# at start). The .deb's build puts the program in games/, as Debian's
# packaging of games does; the RPM's keeps bin/.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
linux=(-DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $maps"
       -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
cmake -S . -B "$build/deb" "${demo_only[@]}" "${linux[@]}" -DGLOWPOND_PACKAGE=DEB \
    -DCMAKE_INSTALL_BINDIR=games >/dev/null || fail "configuring $build/deb"
# close_request: test-packages.sh closes the packaged programs with it.
build_targets "$build/deb" glowpond close_request >/dev/null || fail "building $build/deb"
cmake -S . -B "$build/rpm" "${demo_only[@]}" "${linux[@]}" -DGLOWPOND_PACKAGE=RPM >/dev/null ||
    fail "configuring $build/rpm"
build_targets "$build/rpm" glowpond >/dev/null || fail "building $build/rpm"
# The cross builds take the maps from CXXFLAGS, which CMake adds to their
# toolchain files' own flags when it first configures them.
CXXFLAGS=$maps cmake -S . -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/x86_64-w64-mingw32.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" "${demo_only[@]}" >/dev/null || fail "configuring $build/windows"
build_targets "$build/windows" glowpond >/dev/null || fail "building $build/windows"
CXXFLAGS=$maps configure_web "$build/web" -DGLOWPOND_TESTS=OFF || fail "configuring $build/web"
build_targets "$build/web" glowpond >/dev/null || fail "building $build/web"

rm -f "$build"/glowpond*.deb "$build"/glowpond*.rpm "$build"/glowpond*.zip
# Each build's CPack configuration names its package's kind.
for kind in deb rpm windows web; do
    (cd "$build" && cpack --config "$kind/CPackConfig.cmake" >/dev/null) ||
        fail "making the $kind package (cpack's own log is under $build/_CPack_Packages)"
done
ls "$build"/glowpond*.deb "$build"/glowpond*.rpm "$build"/glowpond*.zip
