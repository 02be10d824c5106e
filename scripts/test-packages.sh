#!/usr/bin/env bash
# scripts/test-packages.sh [KIND...]: checks the packages that
# scripts/package.sh made as their platforms do, and runs each program as a
# user would, to its close request with status 0 and well-formed frame lines,
# on a virtual display. KIND is zip, web, deb or rpm; without one, all four:
#   the Windows zip: its README names only files it holds, it carries the
#   licence and SDL's, and glowpond.exe carries the icon and a version
#   resource of the project's version (wrestool, icotool); unpacked into an
#   empty folder and run under Wine with nothing else to find SDL2.dll in;
#   the web page's zip: the page's five files in one folder, the licence, the
#   version on the page;
#   the .deb: lintian reports no error and no warning; its AppStream metainfo
#   and desktop entry pass appstreamcli (pedantic) and desktop-file-validate,
#   the metainfo's release is this version; installed with apt-get (which
#   installs what it depends on), the entry finds its program and icon, man
#   shows its manual page, the changelog is of this version; glowpond run from
#   a user's PATH, then removed again;
#   the RPM: rpmlint reports no error and no warning (scripts/rpmlint.toml
#   says what it leaves out and why); it holds the files it should, the
#   licence marked as the licence, the changelog of this version, the .deb's
#   summary and its dependency on SDL2's library; installed into a scratch
#   root with rpm (without its dependencies, which are Debian's packages
#   here), its metainfo and entry pass as the .deb's, its manual page names
#   its licence, glowpond run from there.
# The version each shows must be project(VERSION)'s.
# The packages are package.sh's, in build/package/. GLOWPOND_TOOLS names a
# build that holds tools/close_request, which closes the programs (default:
# package.sh's deb build, build/package/deb).
# GLOWPOND_ON_DISPLAY is the script's own: it sets it for its second run, on
# the virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
source scripts/lib/run.sh
show_help_if_asked "$@"

build=build/package
tools=${GLOWPOND_TOOLS:-$build/deb}
kinds=" ${*:-zip web deb rpm} "
wants() { [[ $kinds == *" $1 "* ]]; }
# package KIND PATTERN WHAT: the package of KIND in $build, where it is asked for.
package() {
    wants "$1" || return 0
    # shellcheck disable=SC2086 # PATTERN is a glob, to be expanded
    ls "$build"/$2 2>/dev/null || fail "no $3 in $build: run scripts/package.sh first"
}
for kind in $kinds; do
    case $kind in
        zip | web | deb | rpm) ;;
        *) fail "unknown kind '$kind' (zip, web, deb, rpm)" ;;
    esac
done
zip=$(package zip 'glowpond-*-windows-x86_64.zip' zip)
web_zip=$(package web 'glowpond-*-web.zip' "web page's zip")
deb=$(package deb 'glowpond_*.deb' .deb)
rpm=$(package rpm 'glowpond-*.rpm' RPM)
[ -x "$tools/tools/close_request" ] || fail "no tools/close_request in $tools: run scripts/package.sh first"
if [ -z "${GLOWPOND_ON_DISPLAY:-}" ]; then
    groups=(demo package)
    [ -z "$zip" ] || groups+=(windows)
    install_packages "${groups[@]}"
    on_virtual_display 1280x1024x24 env GLOWPOND_ON_DISPLAY=1 "$0" "$@"
    exit
fi

version=$(project_version)
[ -n "$version" ] || fail "no project(Glowpond VERSION ...) in CMakeLists.txt"
output=$(mktemp)
unpacked=$(mktemp -d)
# A failing check does not leave the .deb installed.
remove_deb() {
    [ -z "${deb_installed:-}" ] || run_as_root apt-get -o DPkg::Lock::Timeout=900 remove -y -qq glowpond >/dev/null
}
trap 'rm -rf "$output" "$unpacked"; remove_deb' EXIT
app_id=org.glowpond.glowpond

# check_appstream ROOT WHAT: the metainfo and the desktop entry that the
# package WHAT put under ROOT pass appstreamcli, pedantic (with the entry that
# the metainfo launches), and desktop-file-validate; the metainfo's release
# is this version.
check_appstream() {
    local metainfo=$1/usr/share/metainfo/$app_id.metainfo.xml
    appstreamcli validate-tree --pedantic --no-net "$1" ||
        fail "appstreamcli finds fault with the metainfo or the desktop entry of $2 (above)"
    grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo" ||
        fail "the metainfo of $2 has no release $version: $(grep '<release' "$metainfo")"
    desktop-file-validate "$1/usr/share/applications/$app_id.desktop" ||
        fail "desktop-file-validate rejects the desktop entry of $2 (above)"
    echo "test-packages.sh: the metainfo and the desktop entry of $2 are valid"
}

# expect_frame_lines WHAT: every line that the run printed is one "%f\n" line.
expect_frame_lines() {
    if grep -vqE '^[0-9]+\.[0-9]{6}$' "$output"; then
        fail "$1 printed a line other than a frame time: $(grep -vE '^[0-9]+\.[0-9]{6}$' "$output" |
            head -n 1 | od -c | head -n 2)"
    fi
    echo "test-packages.sh: $1 ran $(wc -l <"$output") frames and ended with status 0 on its close request"
}

# --- The zip, under Wine ---------------------------------------------------------
check_zip() {
    zip=$PWD/$zip
    (cd "$unpacked" && cmake -E tar xf "$zip") || fail "unpacking $zip"
    folder=("$unpacked"/*)
    echo "test-packages.sh: the zip holds: $(cd "${folder[0]}" && echo *)"
    cmp -s LICENSE "${folder[0]}/LICENSE.txt" || fail "the zip's LICENSE.txt is missing or is not LICENSE"
    grep -q 'Sam Lantinga' "${folder[0]}/SDL2-LICENSE.txt" 2>/dev/null ||
        fail "the zip's SDL2-LICENSE.txt is missing or is not SDL's licence, which SDL2.dll ships under"
    [ -f "${folder[0]}/README.txt" ] || fail "the zip holds no README.txt"
    # The README is read without this tree: each file it sends the reader to
    # ("see FILE") is in the zip, and it links to nothing of the repository's.
    while read -r named; do
        [ -e "${folder[0]}/$named" ] || fail "the zip's README.txt sends the reader to $named, which the zip does not hold"
    done < <(grep -oE 'see [A-Za-z0-9_.-]+\.txt' "${folder[0]}/README.txt" | cut -d' ' -f2 | sort -u)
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
    { [ "$(version_value ProductName)" = Glowpond ] && [ "$(version_value ProductVersion)" = "$version" ] &&
        [ "$(version_value FileVersion)" = "$version" ] && version_value LegalCopyright | grep -q zlib; } ||
        fail "glowpond.exe's version resource is not Glowpond $version under the zlib licence:" \
            "$(tr '\n' ' ' <<<"$strings_of_version")"
    echo "test-packages.sh: glowpond.exe carries its icon and version $version"
    # A Wine of its own, whose DLL search finds only what the folder holds.
    wine_environment "$PWD/$build/wine"
    "${fixed_layout[@]}" wineboot --init >/dev/null 2>&1 || fail "wineboot could not make $WINEPREFIX ready"
    glowpond_program=${folder[0]}/glowpond.exe
    run_glowpond "$tools" "$output" 5 120 true "${fixed_layout[@]}" wine
    wineserver --kill || true
    expect_frame_lines "the zip's glowpond.exe under Wine"
}

# --- The web page's zip -------------------------------------------------------------
check_web() {
    [ "$(basename "$web_zip")" = "glowpond-$version-web.zip" ] || fail "$web_zip is not of version $version"
    mkdir "$unpacked/web"
    web_zip=$PWD/$web_zip
    (cd "$unpacked/web" && cmake -E tar xf "$web_zip") || fail "unpacking $web_zip"
    [ "$(cd "$unpacked/web" && echo *)" = "glowpond-$version-web" ] ||
        fail "$web_zip does not unpack into one folder glowpond-$version-web: $(cd "$unpacked/web" && echo *)"
    site=$unpacked/web/glowpond-$version-web
    check_web_folder "$site"
    grep -q "Glowpond $version" "$site/index.html" || fail "the web page in $web_zip does not show version $version"
    echo "test-packages.sh: $web_zip holds the page's folder"
}

# --- The .deb ----------------------------------------------------------------------
check_deb() {
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
        fail "$deb is version $(dpkg-deb -f "$deb" Version), not $version"
    # Errors and warnings fail; informational tags are printed, not counted.
    lintian --display-info --fail-on error,warning "$deb" || fail "lintian finds errors or warnings in $deb (above)"
    echo "test-packages.sh: lintian reports no error and no warning on $deb"
    mkdir "$unpacked/deb"
    dpkg-deb -x "$deb" "$unpacked/deb" || fail "unpacking $deb"
    check_appstream "$unpacked/deb" "$deb"
    run_as_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$PWD/$deb" >/dev/null ||
        fail "apt-get install $deb"
    deb_installed=1
    dpkg-query -W -f='${Depends}\n' glowpond | grep -q 'libsdl2-2\.0-0' ||
        fail "the .deb does not depend on libsdl2-2.0-0: $(dpkg-query -W -f='${Depends}' glowpond)"
    entry=/usr/share/applications/$app_id.desktop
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
    { grep -q "Glowpond $version" <<<"$page" && grep -q "EXIT STATUS" <<<"$page"; } ||
        fail "man glowpond does not show the manual page of Glowpond $version: $(head -n 5 <<<"$page")"
    zcat /usr/share/doc/glowpond/changelog.gz | head -n 1 | grep -q "^glowpond ($version) " ||
        fail "the changelog's latest entry is not $version: $(zcat /usr/share/doc/glowpond/changelog.gz | head -n 1)"
    echo "test-packages.sh: the .deb's desktop entry, icon, manual page and changelog are in place"
    run_glowpond "$tools" "$output" 5 60 true
    expect_frame_lines "the .deb's $glowpond_program"
    remove_deb || fail "apt-get remove glowpond"
    deb_installed=
    ! PATH=$user_path command -v glowpond >/dev/null || fail "glowpond is still on the PATH after its removal"
}

# --- The RPM -----------------------------------------------------------------------
check_rpm() {
    rpm_field() { rpm -qp --qf "$1" "$rpm" 2>/dev/null; }
    [ "$(rpm_field '%{VERSION}')" = "$version" ] || fail "$rpm is version $(rpm_field '%{VERSION}'), not $version"
    rpmlint --strict -c scripts/rpmlint.toml "$rpm" || fail "rpmlint finds errors or warnings in $rpm (above)"
    echo "test-packages.sh: rpmlint reports no error and no warning on $rpm"
    # Its files, each with its marks (l the licence, d documentation), rpmbuild's
    # links from the program's build id to it written with the id left out.
    files=$(rpm_field '[%{FILEFLAGS:fflags} %{FILENAMES}\n]' |
        sed -E 's|^ ||; s|(/usr/lib/\.build-id)/[0-9a-f]{2}(/[0-9a-f]{38})?$|\1/ID|')
    expected="/usr/bin/glowpond
a /usr/lib/.build-id
a /usr/lib/.build-id/ID
a /usr/lib/.build-id/ID
/usr/share/applications/$app_id.desktop
/usr/share/doc/glowpond
d /usr/share/doc/glowpond/README
/usr/share/icons/hicolor/128x128/apps/glowpond.png
/usr/share/icons/hicolor/256x256/apps/glowpond.png
/usr/share/icons/hicolor/48x48/apps/glowpond.png
/usr/share/icons/hicolor/64x64/apps/glowpond.png
/usr/share/licenses/glowpond
l /usr/share/licenses/glowpond/LICENSE
d /usr/share/man/man6/glowpond.6.gz
/usr/share/metainfo/$app_id.metainfo.xml"
    [ "$files" = "$expected" ] || fail "the RPM's files are not as expected (- expected, + found):" \
        "$(diff <(echo "$expected") <(echo "$files") | grep '^[<>]' | sed 's/^</-/; s/^>/+/')"
    rpm -qpR "$rpm" 2>/dev/null | grep -qx 'libSDL2-2\.0\.so\.0()(64bit)' ||
        fail "the RPM does not depend on SDL2's library: $(rpm -qpR "$rpm" 2>/dev/null | tr '\n' ' ')"
    rpm -qp --changelog "$rpm" 2>/dev/null | head -n 1 | grep -q " - $version-1\$" ||
        fail "the RPM's changelog's latest entry is not $version: $(rpm -qp --changelog "$rpm" | head -n 1)"
    # The same summary as the .deb's synopsis, but for the capital.
    local deb_beside
    deb_beside=$(ls "$build"/glowpond_*.deb) || fail "no .deb in $build to compare the RPM's summary with"
    [ "$(rpm_field '%{SUMMARY}' | tr '[:upper:]' '[:lower:]')" = "$(dpkg-deb -f "$deb_beside" Description | head -n 1 | tr '[:upper:]' '[:lower:]')" ] ||
        fail "the RPM's summary, $(rpm_field '%{SUMMARY}'), is not the .deb's"
    echo "test-packages.sh: the RPM holds its files, licence, changelog and dependency on SDL2"
    # Installed into a scratch root of its own, whose database is its alone; what it
    # depends on is this system's.
    root=$unpacked/rpm
    { run_as_root rpm --root "$root" --initdb &&
        run_as_root rpm --root "$root" --force-debian --nodeps -i "$rpm"; } ||
        fail "rpm cannot install $rpm into $root"
    check_appstream "$root" "$rpm"
    page=$(MANWIDTH=80 man -l "$root/usr/share/man/man6/glowpond.6.gz" 2>&1) ||
        fail "man -l cannot show the RPM's manual page: $page"
    { grep -q "Glowpond $version" <<<"$page" && grep -q /usr/share/licenses/glowpond/LICENSE <<<"$page"; } ||
        fail "the RPM's manual page is not Glowpond $version's, naming its licence: $(head -n 5 <<<"$page")"
    glowpond_program=$root/usr/bin/glowpond
    run_glowpond "$tools" "$output" 5 60 true
    expect_frame_lines "the RPM's $glowpond_program"
}

for kind in $kinds; do
    "check_$kind"
done
echo "test-packages.sh: every package checked ran to a clean exit"
