#!/usr/bin/env bash
# scripts/package.sh: makes the packages a user installs or unpacks, with CPack
# (see cmake/Packaging.cmake), after installing what it needs, into
# build/package/, each from a build of its own (the presets package-deb,
# package-rpm, package-windows and package-web):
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
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
show_help_if_asked "$@"

build=build/package

install_packages demo windows package web || fail "installing the packages"
GLOWPOND_WINDOWS_DEPS=$(scripts/windows-deps.sh) || fail "cross-building SDL2 for Windows"
scripts/web-deps.sh || fail "building SDL 2 for Emscripten"
web_environment

# What the package presets take from the environment. Where this tree and the
# build folder happen to be, mapped to fixed names in everything the compilers
# write (debug information, which the linker's build id sums even once it is
# stripped, and __FILE__); the build folder's map comes last, so that it wins
# where the folder lies inside the tree. CMake adds them, as CXXFLAGS, to the
# toolchain files' own flags when it first configures a build. On Linux, the
# flags Debian builds its own packages with, hardening included (fortified
# functions, read-only relocations bound at start).
mkdir -p "$build"
GLOWPOND_PREFIX_MAPS="-ffile-prefix-map=$PWD=. -ffile-prefix-map=$(cd "$build" && pwd)=build"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
GLOWPOND_DPKG_CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
GLOWPOND_DPKG_LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export GLOWPOND_WINDOWS_DEPS GLOWPOND_PREFIX_MAPS GLOWPOND_DPKG_CXXFLAGS GLOWPOND_DPKG_LDFLAGS

# The demo alone, as released; the .deb's build also has close_request, with
# which test-packages.sh closes the packaged programs.
for kind in deb rpm windows web; do
    targets=(glowpond)
    [ "$kind" != deb ] || targets+=(close_request)
    configure_preset "package-$kind" -B "$build/$kind" || fail "configuring $build/$kind"
    build_targets "$build/$kind" "${targets[@]}" >/dev/null || fail "building $build/$kind"
done

rm -f "$build"/glowpond*.deb "$build"/glowpond*.rpm "$build"/glowpond*.zip
# Each build's CPack configuration names its package's kind.
for kind in deb rpm windows web; do
    (cd "$build" && cpack --config "$kind/CPackConfig.cmake" >/dev/null) ||
        fail "making the $kind package (cpack's own log is under $build/_CPack_Packages)"
done
ls "$build"/glowpond*.deb "$build"/glowpond*.rpm "$build"/glowpond*.zip
