#!/usr/bin/env bash
# scripts/package.sh: makes the packages a user installs or unpacks, with CPack
# (see cmake/Packaging.cmake), after installing what it needs, each from a
# build of its own under the build folder:
#   glowpond_VERSION_amd64.deb  the demo for Debian: /usr/games/glowpond,
#       stripped and built with Debian's hardening flags, its manual page,
#       desktop entry, AppStream metainfo and icon, README, copyright and
#       changelog; depends on SDL2's runtime library
#   glowpond-VERSION-1.x86_64.rpm  the same for Fedora, openSUSE and their kin:
#       /usr/bin/glowpond, the licence in /usr/share/licenses/glowpond marked
#       as the licence, the changelog in the package's header; depends on
#       SDL2's library as rpmbuild finds it in the binary
#   glowpond-VERSION-windows-x86_64.zip  cross-built with MinGW-w64:
#       glowpond.exe with its icon and version resource, SDL2.dll, README.txt,
#       LICENSE.txt and SDL's licence, in a folder of that name
#   glowpond-VERSION-web.zip  the web page's folder, built with emscripten:
#       index.html, glowpond.js, glowpond.wasm, glowpond.png and LICENSE.txt,
#       in a folder of that name
# The same commit gives the same bytes in any folder at any time: every time in
# the packages is the release's (SOURCE_DATE_EPOCH), and the compilers record
# this tree and the build folder under fixed names. scripts/test-packages.sh
# checks the packages and runs each as a user would;
# scripts/test-reproducible.sh makes them a second time in another clone and
# compares.
# GLOWPOND_BUILD names the folder (default build/package): the packages land
# there, built from its deb/, rpm/, windows/ and web/ builds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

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
