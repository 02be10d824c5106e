#!/usr/bin/env bash
# Runs the packages that scripts/package.sh made as a user would, each to its
# close request with status 0 and well-formed frame lines, on a virtual display:
#   the zip, unpacked into an empty folder and run under Wine with nothing
#   else to find SDL2.dll in;
#   the .deb, installed with apt-get (which installs what it depends on),
#   glowpond run from the PATH, then removed again.
#   scripts/test-packages.sh
#   GLOWPOND_BUILD names package.sh's folder (default build/package).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

build=${GLOWPOND_BUILD:-build/package}
zip=$(ls "$build"/glowpond-*-windows-x86_64.zip 2>/dev/null) ||
    fail "no zip in $build: run scripts/package.sh first"
deb=$(ls "$build"/glowpond_*.deb 2>/dev/null) || fail "no .deb in $build: run scripts/package.sh first"
if [ -z "${GLOWPOND_ON_DISPLAY:-}" ]; then
    install_packages demo windows
    on_virtual_display 1280x1024x24 env GLOWPOND_ON_DISPLAY=1 "$0"
    exit
fi

output=$(mktemp)
unpacked=$(mktemp -d)
# A failing check does not leave the .deb installed.
remove_deb() {
    [ -z "${deb_installed:-}" ] || run_as_root apt-get -o DPkg::Lock::Timeout=900 remove -y -qq glowpond >/dev/null
}
trap 'rm -rf "$output" "$unpacked"; remove_deb' EXIT

# expect_frame_lines WHAT: every line that the run printed is one "%f\n" line.
expect_frame_lines() {
    if grep -vqE '^[0-9]+\.[0-9]{6}$' "$output"; then
        fail "$1 printed a line other than a frame time: $(grep -vE '^[0-9]+\.[0-9]{6}$' "$output" |
            head -n 1 | od -c | head -n 2)"
    fi
    echo "test-packages.sh: $1 ran $(wc -l <"$output") frames and ended with status 0 on its close request"
}

# --- The zip, under Wine ---------------------------------------------------------
zip=$PWD/$zip
(cd "$unpacked" && cmake -E tar xf "$zip") || fail "unpacking $zip"
folder=("$unpacked"/*)
echo "test-packages.sh: the zip holds: $(cd "${folder[0]}" && echo *)"
# A Wine of its own, whose DLL search finds only what the folder holds.
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
wineboot --init >/dev/null 2>&1 || fail "wineboot could not make $WINEPREFIX ready"
glowpond_program=${folder[0]}/glowpond.exe
run_glowpond "$build/linux" "$output" 5 120 true wine
wineserver --kill || true
expect_frame_lines "the zip's glowpond.exe under Wine"

# --- The .deb ----------------------------------------------------------------------
run_as_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$PWD/$deb" >/dev/null ||
    fail "apt-get install $deb"
deb_installed=1
dpkg-query -W -f='${Depends}\n' glowpond | grep -q 'libsdl2-2\.0-0' ||
    fail "the .deb does not depend on libsdl2-2.0-0: $(dpkg-query -W -f='${Depends}' glowpond)"
glowpond_program=$(command -v glowpond) || fail "glowpond is not on the PATH after installing $deb"
run_glowpond "$build/linux" "$output" 5 60 true
expect_frame_lines "the .deb's $glowpond_program"
remove_deb || fail "apt-get remove glowpond"
deb_installed=
! command -v glowpond >/dev/null || fail "glowpond is still on the PATH after its removal"
echo "test-packages.sh: both packages ran to a clean exit"
