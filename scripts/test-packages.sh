#!/usr/bin/env bash
# scripts/test-packages.sh: checks the packages that scripts/package.sh made as
# their platforms do, and runs each as a user would, to its close request with
# status 0 and well-formed frame lines, on a virtual display:
#   the zip: its README names only files it holds, it carries the licence, and
#   glowpond.exe carries the icon and a version resource of the project's
#   version (wrestool, icotool); unpacked into an empty folder and run under
#   Wine with nothing else to find SDL2.dll in;
#   the .deb: lintian reports no error and no warning; installed with apt-get
#   (which installs what it depends on), its desktop entry passes
#   desktop-file-validate and finds its program and icon, man shows its manual
#   page, the changelog is of this version; glowpond run from a user's PATH,
#   then removed again.
# The version each shows must be project(VERSION)'s, read from the build.
# GLOWPOND_BUILD names package.sh's folder (default build/package).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

build=${GLOWPOND_BUILD:-build/package}
zip=$(ls "$build"/glowpond-*-windows-x86_64.zip 2>/dev/null) ||
    fail "no zip in $build: run scripts/package.sh first"
deb=$(ls "$build"/glowpond_*.deb 2>/dev/null) || fail "no .deb in $build: run scripts/package.sh first"
if [ -z "${GLOWPOND_ON_DISPLAY:-}" ]; then
    install_packages demo windows package
    on_virtual_display 1280x1024x24 env GLOWPOND_ON_DISPLAY=1 "$0"
    exit
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/linux/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/linux/CMakeCache.txt"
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
cmp -s LICENSE "${folder[0]}/LICENSE.txt" || fail "the zip's LICENSE.txt is missing or is not LICENSE"
[ -f "${folder[0]}/README.txt" ] || fail "the zip holds no README.txt"
# The README is read without this tree: each file it sends the reader to
# ("see FILE") is in the zip, and it links to nothing of the repository's.
for named in $(grep -oE 'see [A-Za-z0-9_.-]+\.txt' "${folder[0]}/README.txt" | cut -d' ' -f2 | sort -u); do
    [ -e "${folder[0]}/$named" ] || fail "the zip's README.txt sends the reader to $named, which the zip does not hold"
done
! grep -nE '\]\(|docs/|\.(md|png|gif)\b' "${folder[0]}/README.txt" ||
    fail "the zip's README.txt links to the repository's files (above), which the zip does not hold"
exe=${folder[0]}/glowpond.exe
resources=$(wrestool -l "$exe") || fail "wrestool cannot read the resources of $exe"
grep -q 'type=group_icon' <<<"$resources" || fail "glowpond.exe has no icon: $resources"
# The icon is packaging/icons/glowpond.ico, every size of it.
wrestool -x --type=group_icon --output="$unpacked/icon.ico" "$exe" || fail "wrestool cannot extract glowpond.exe's icon"
[ "$(icotool -l "$unpacked/icon.ico")" = "$(icotool -l packaging/icons/glowpond.ico)" ] ||
    fail "glowpond.exe's icon is not packaging/icons/glowpond.ico: $(icotool -l "$unpacked/icon.ico")"
# The version resource's strings: each name, then its value.
strings_of_version=$(wrestool -x --raw --type=version "$exe" | strings -el -n 3) ||
    fail "glowpond.exe has no version resource: $resources"
version_value() { grep -A1 -x "$1" <<<"$strings_of_version" | sed -n 2p; }
[ "$(version_value ProductName)" = Glowpond ] && [ "$(version_value ProductVersion)" = "$version" ] &&
    [ "$(version_value FileVersion)" = "$version" ] && version_value LegalCopyright | grep -q zlib ||
    fail "glowpond.exe's version resource is not Glowpond $version under the zlib licence:" \
        "$(tr '\n' ' ' <<<"$strings_of_version")"
echo "test-packages.sh: glowpond.exe carries its icon and version $version"
# A Wine of its own, whose DLL search finds only what the folder holds.
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
wineboot --init >/dev/null 2>&1 || fail "wineboot could not make $WINEPREFIX ready"
glowpond_program=${folder[0]}/glowpond.exe
run_glowpond "$build/linux" "$output" 5 120 true wine
wineserver --kill || true
expect_frame_lines "the zip's glowpond.exe under Wine"

# --- The .deb ----------------------------------------------------------------------
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "$deb is version $(dpkg-deb -f "$deb" Version), not $version"
# Errors and warnings fail; informational tags are printed, not counted.
lintian --display-info --fail-on error,warning "$deb" || fail "lintian finds errors or warnings in $deb (above)"
echo "test-packages.sh: lintian reports no error and no warning on $deb"
run_as_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$PWD/$deb" >/dev/null ||
    fail "apt-get install $deb"
deb_installed=1
dpkg-query -W -f='${Depends}\n' glowpond | grep -q 'libsdl2-2\.0-0' ||
    fail "the .deb does not depend on libsdl2-2.0-0: $(dpkg-query -W -f='${Depends}' glowpond)"
entry=/usr/share/applications/glowpond.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry (above)"
# A user's PATH has /usr/games (Debian's /etc/profile); root's has not.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
glowpond_program=$(PATH=$user_path command -v "$(sed -n 's/^Exec=//p' "$entry")") ||
    fail "the desktop entry's Exec, $(grep ^Exec= "$entry"), is not on a user's PATH"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 48 64 128 256; do
    file=/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
    [ "$(identify -format %wx%h "$file" 2>/dev/null)" = "${size}x$size" ] ||
        fail "the entry's icon $icon is not a ${size}x$size PNG in $file"
done
page=$(MANWIDTH=80 man glowpond 2>&1) || fail "man glowpond: $page"
grep -q "Glowpond $version" <<<"$page" && grep -q "EXIT STATUS" <<<"$page" ||
    fail "man glowpond does not show the manual page of Glowpond $version: $(head -n 5 <<<"$page")"
zcat /usr/share/doc/glowpond/changelog.gz | head -n 1 | grep -q "^glowpond ($version) " ||
    fail "the changelog's latest entry is not $version: $(zcat /usr/share/doc/glowpond/changelog.gz | head -n 1)"
echo "test-packages.sh: the .deb's desktop entry, icon, manual page and changelog are in place"
run_glowpond "$build/linux" "$output" 5 60 true
expect_frame_lines "the .deb's $glowpond_program"
remove_deb || fail "apt-get remove glowpond"
deb_installed=
! PATH=$user_path command -v glowpond >/dev/null || fail "glowpond is still on the PATH after its removal"
echo "test-packages.sh: both packages ran to a clean exit"
