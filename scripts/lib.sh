# shellcheck shell=bash
# Shared by the scripts that build, run and test the demo; source it from the
# repository root. Every script reads its build directory from GLOWPOND_BUILD,
# with a default of its own that its header names.

# show_help_if_asked ARGS...: with --help or -h first in ARGS, prints the
# calling script's header (the comment under its #! line) and exits 0. Every
# script calls it before anything else, so that its help is its header.
show_help_if_asked() {
    case "${1:-}" in
        --help | -h) ;;
        *) return 0 ;;
    esac
    awk 'NR == 1 { next } !/^#/ { exit } /^# shellcheck/ { next } { sub(/^# ?/, ""); print }' "$0"
    exit 0
}

# install_packages GROUP...: installs what the groups need (see install-deps.sh)
# unless a calling script has already done so for everything it runs, as CI does.
install_packages() {
    [ -n "${GLOWPOND_PACKAGES_READY:-}" ] || scripts/install-deps.sh "$@"
}

# build_targets BUILD_DIR [TARGET...]: builds the TARGETs (everything when none
# is named) in the configured BUILD_DIR, one job per core. Every build goes
# through here.
build_targets() {
    local build=$1 targets=()
    shift
    [ $# -eq 0 ] || targets=(--target "$@")
    cmake --build "$build" -j"$(nproc)" "${targets[@]}"
}

# on_virtual_display SCREEN COMMAND...: runs COMMAND on a fresh Xvfb display of
# SCREEN (WxHxDEPTH, optionally followed by more of Xvfb's options). Every
# virtual display starts here. As xvfb-run starts it, the server resets when its
# last client leaves, and refuses connections meanwhile: the tests hold a
# connection of their own, and the scripts connect while glowpond is connected
# (example.sh, which cannot, adds -noreset). It takes the first free display
# number from GLOWPOND_DISPLAY_BASE (default 99, xvfb-run's own): scripts that
# run side by side each take numbers of their own, so that two of them never
# reach for the same free number at once.
on_virtual_display() {
    local screen=$1
    shift
    xvfb-run -a -n "${GLOWPOND_DISPLAY_BASE:-99}" -s "-screen 0 $screen" "$@"
}

# prepare GROUP BUILD_DIR BUILD_TYPE SCREEN [ARGS...]: the opening of every
# script that runs the demo. Installs GROUP's packages and builds glowpond and
# the close_request tool as BUILD_TYPE in BUILD_DIR. Then, unless SCREEN is
# "none", runs the calling script again with ARGS on a fresh virtual display of
# SCREEN, telling it where it is (GLOWPOND_ON_DISPLAY), and exits with its
# status. In that second run it does nothing.
# A new build directory gets the tests and benchmarks only with the test group,
# which installs the packages they need; one that exists keeps its options.
prepare() {
    local group=$1 build=$2 build_type=$3 screen=$4
    shift 4
    [ -z "${GLOWPOND_ON_DISPLAY:-}" ] || return 0
    install_packages "$group"
    local options=()
    if [ ! -f "$build/CMakeCache.txt" ] && [ "$group" != test ]; then
        options=(-DGLOWPOND_TESTS=OFF -DGLOWPOND_BENCH=OFF)
    fi
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$build_type" "${options[@]}" >/dev/null
    build_targets "$build" glowpond close_request >/dev/null
    [ "$screen" != none ] || return 0
    local status=0
    on_virtual_display "$screen" env GLOWPOND_ON_DISPLAY=1 "scripts/$(basename "$0")" "$@" ||
        status=$?
    exit "$status"
}

# build_for_tests BUILD_DIR [CMAKE_ARGS...]: configures BUILD_DIR as the test
# runs build it, with warnings as errors, and builds everything. Fails if
# either step fails, also where the caller tests its status.
build_for_tests() {
    local build=$1
    shift
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOWPOND_WERROR=ON "$@" >/dev/null &&
        build_targets "$build"
}

# run_suite BUILD_DIR TIMEOUT [WRAPPER...]: runs BUILD_DIR's whole suite on a
# fresh virtual display, each test allowed TIMEOUT seconds, through WRAPPER (a
# command and its arguments) when one is given. One test at a time: tests find
# their windows by title and read their pixels from the X server, which a
# second window could overlap.
run_suite() {
    local build=$1 timeout=$2
    shift 2
    on_virtual_display 1280x1024x24 \
        "$@" ctest --test-dir "$build" --output-on-failure --timeout "$timeout"
}

# build_and_test BUILD_DIR [WRAPPER...] [-- CMAKE_ARGS...]: build_for_tests,
# then run_suite, with 600 s a test.
build_and_test() {
    local build=$1 wrapper=()
    shift
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        wrapper+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    build_for_tests "$build" "$@"
    run_suite "$build" 600 "${wrapper[@]}"
}

# fail MESSAGE: reports MESSAGE as the calling script's, ends a glowpond that
# run_glowpond started and exits 1.
fail() {
    echo "$(basename "$0" .sh): $*" >&2
    [ -z "${glowpond_pid:-}" ] || kill -KILL "$glowpond_pid" 2>/dev/null || true
    exit 1
}

# wait_for_frames OUTPUT COUNT SECONDS: waits until the running glowpond
# ($glowpond_pid), writing to OUTPUT, has printed COUNT lines. Fails if it ends
# before that, or if SECONDS pass.
wait_for_frames() {
    local deadline=$((SECONDS + $3))
    while [ "$(wc -l <"$1")" -lt "$2" ]; do
        kill -0 "$glowpond_pid" 2>/dev/null ||
            fail "glowpond ended after $(wc -l <"$1") of $2 frames; its last line: $(tail -n 1 "$1")"
        [ "$SECONDS" -lt "$deadline" ] || fail "glowpond printed $(wc -l <"$1") of $2 frames in $3 s"
        sleep 0.05
    done
}

# keep_running SECONDS: lets the running glowpond go on for SECONDS; fails if it
# ends before that.
keep_running() {
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$glowpond_pid" 2>/dev/null || fail "glowpond ended before $1 s had passed"
        sleep 0.1
    done
}

# run_glowpond BUILD_DIR OUTPUT FRAMES SECONDS DURING [WRAPPER...]: the one way
# the scripts run the demo. Starts BUILD_DIR's glowpond (through WRAPPER, such
# as valgrind, when one is given) with its standard output in OUTPUT, waits
# until it has printed FRAMES frames, calls the shell function DURING while it
# runs ($glowpond_pid is its process), then closes its window the way a window
# manager does and waits for it to end. Each of those waits lasts at most
# SECONDS. Fails unless glowpond ends with status 0. With glowpond_program set,
# that program runs instead of BUILD_DIR's glowpond (a packaged one), and
# BUILD_DIR gives only the close_request tool.
run_glowpond() {
    # Prefixed names: DURING sees these locals, and must see its script's own.
    local run_build=$1 run_output=$2 run_frames=$3 run_seconds=$4 run_during=$5
    shift 5
    "$@" "${glowpond_program:-$run_build/glowpond}" >"$run_output" &
    glowpond_pid=$!
    wait_for_frames "$run_output" "$run_frames" "$run_seconds"
    "$run_during"
    "$run_build/tools/close_request" Glowpond $((run_seconds * 1000)) ||
        fail "could not ask glowpond to close"
    local run_deadline=$((SECONDS + run_seconds))
    while kill -0 "$glowpond_pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$run_deadline" ] ||
            fail "glowpond did not end within $run_seconds s of the close request"
        sleep 0.05
    done
    local run_status=0
    wait "$glowpond_pid" || run_status=$?
    [ "$run_status" -eq 0 ] || fail "the close request ended glowpond with status $run_status, not 0"
}

# capture BUILD_DIR SECONDS SCREENSHOT: runs glowpond on the current display for
# SECONDS after its first frame, saves its window as SCREENSHOT, closes it the
# way a window manager would and prints a frame-time summary. Fails unless
# glowpond ends with status 0. Its frame times go to a temporary file that the
# script removes when it exits.
capture() {
    local capture_seconds=$2 capture_screenshot=$3
    capture_frames=$(mktemp)
    trap 'rm -f "$capture_frames"' EXIT
    # Two frame lines out: the first frame has been presented.
    run_glowpond "$1" "$capture_frames" 2 60 screenshot_after_seconds
    sort -n "$capture_frames" | awk '
        { t[NR] = $1 }
        END {
            median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "frames %d, median %.3f ms, min %.3f ms, max %.3f ms (exit status 0)\n",
                   NR, median, t[1], t[NR]
        }'
    echo "screenshot: $capture_screenshot"
}

# What capture does while glowpond runs.
screenshot_after_seconds() {
    keep_running "$capture_seconds"
    mkdir -p "$(dirname "$capture_screenshot")"
    import -window root -crop 600x600+0+0 +repage "$capture_screenshot"
}

# deps_prefix NAME: the folder that keeps a dependency built for another target
# between runs, so that a second run does not build it again. NAME carries the
# versions it was built from (source package and compiler), so that a new
# version builds anew beside the old. GLOWPOND_DEPS moves the whole cache.
deps_prefix() {
    echo "${GLOWPOND_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/glowpond}/$1"
}

# windows_deps_prefix: the prefix that scripts/windows-deps.sh builds SDL2,
# GoogleTest and Google Benchmark into for Windows, named after the versions of
# their source packages and of the MinGW-w64 compiler and runtime.
windows_deps_prefix() {
    local name=windows-x86_64
    name+=-gcc-$(package_version g++-mingw-w64-x86-64-posix)
    name+=-mingw-$(package_version mingw-w64-x86-64-dev)
    name+=-sdl2-$(source_version libsdl2)
    name+=-googletest-$(source_version googletest)
    name+=-benchmark-$(source_version benchmark)
    deps_prefix "${name//[:~]/_}"
}

# source_version PACKAGE: the version of Debian's source package PACKAGE that
# `debian_source` unpacks (the newest that the source lists know).
source_version() {
    update_source_lists || return 1
    source_apt apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# debian_source PACKAGE DEST: unpacks the newest version of Debian's source
# package PACKAGE into DEST/PACKAGE-VERSION and prints that folder. apt checks
# the package against the archive's signed lists, as it does for binaries.
debian_source() {
    local package=$1 dest=$2 version attempt
    mkdir -p "$dest"
    # Lists fetched a while ago may name a version that the archive has since
    # replaced: then they are fetched again, once.
    for attempt in 1 2; do
        [ "$attempt" -eq 1 ] || update_source_lists now || return 1
        version=$(source_version "$package")
        [ -n "$version" ] || { echo "lib.sh: apt knows no source package '$package'" >&2; return 1; }
        local upstream=${version#*:}
        upstream=${upstream%-*}
        if [ -d "$dest/$package-$upstream" ] ||
            (cd "$dest" && source_apt apt-get source -qq "$package=$version" >/dev/null 2>&1); then
            echo "$dest/$package-$upstream"
            return 0
        fi
    done
    echo "lib.sh: apt-get source $package=$version failed" >&2
    return 1
}

# Debian's source packages are looked up through an apt configuration of the
# project's own, kept in the dependency cache (deps_prefix apt-sources): its
# sources are deb-src twins of the deb entries of the system's Debian (or
# Ubuntu) lists, its lists and cache are its own. /etc/apt and the system's
# lists stay as they are, and no root is needed. apt verifies what it fetches
# with the keys that those entries and /etc/apt name, as for the system's lists.

# source_apt COMMAND [ARGS...]: runs apt-get or apt-cache (COMMAND) with that
# configuration.
source_apt() {
    local command=$1
    shift
    "$command" -c "$(deps_prefix apt-sources)/apt.conf" "$@"
}

# update_source_lists [now]: writes that configuration, and fetches its lists
# where there are none yet, where the system's sources have changed, where the
# system's own lists are newer, or with `now`. Speaks on standard error only:
# its callers' standard output is their answer.
update_source_lists() {
    local dir
    dir=$(deps_prefix apt-sources)
    case $dir in
        *'"'* | *'\'*)
            echo "lib.sh: apt cannot be configured in $dir (a quote or a backslash)" >&2
            return 1
            ;;
    esac
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    (
        flock 9
        local status=0
        write_source_configuration "$dir" || status=$?
        [ "$status" -ne 1 ] || exit 1
        local update=${1:-}
        [ "$status" -eq 0 ] || update=1
        compgen -G "$dir/lists/*_Sources*" >/dev/null || update=1
        # apt dates each list as the archive does: a newer one of the system's
        # means the archive has moved on since the source lists were fetched.
        local system_list ours
        for system_list in /var/lib/apt/lists/*_InRelease; do
            ours=$dir/lists/${system_list##*/}
            [ ! -e "$ours" ] || [ ! "$system_list" -nt "$ours" ] || update=1
        done
        [ -n "$update" ] || exit 0
        echo "Fetching Debian's source package lists into $dir (/etc/apt is not changed)." >&2
        local output
        if ! output=$(source_apt apt-get update -qq 2>&1) ||
            ! compgen -G "$dir/lists/*_Sources*" >/dev/null; then
            echo "$output" >&2
            echo "lib.sh: apt-get update of the source lists in $dir failed" >&2
            exit 1
        fi
    ) 9>"$dir/lock"
}

# write_source_configuration DIR: writes DIR/apt.conf and the deb-src twins of
# the system's deb entries. Returns 0 when nothing changed, 2 when something
# did, and 1 (with a message) when the system has no deb entry to twin.
write_source_configuration() {
    local dir=$1 list=/etc/apt/sources.list changed=0
    local system_sources=(/etc/apt/sources.list.d/debian.sources /etc/apt/sources.list.d/ubuntu.sources)
    local twins file readable=(/dev/null)
    twins=$(mktemp -d)
    for file in "${system_sources[@]}"; do
        [ ! -r "$file" ] || readable+=("$file")
    done
    # deb822 stanzas that offer binary packages, as deb-src; one-line deb
    # entries likewise.
    awk '
        function flush() { if (binary) printf "%s\n", stanza; stanza = ""; binary = 0 }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { for (i = 2; i <= NF; ++i) if ($i == "deb") binary = 1; $0 = "Types: deb-src" }
        { stanza = stanza $0 "\n" }
        END { flush() }' "${readable[@]}" >"$twins/system-src.sources"
    sed -n 's/^deb\([[:space:]]\)/deb-src\1/p' "$list" 2>/dev/null >"$twins/sources.list" || true
    if [ ! -s "$twins/system-src.sources" ] && [ ! -s "$twins/sources.list" ]; then
        rm -rf "$twins"
        echo "lib.sh: no deb entry in $list or ${system_sources[*]} to find source packages from" >&2
        return 1
    fi
    cat >"$twins/apt.conf" <<EOF
// Glowpond's own apt configuration for Debian's source packages, written by
// scripts/lib.sh (update_source_lists); the system's /etc/apt is not changed.
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::State::Lists "$dir/lists";
Dir::Cache "$dir/cache";
// The system's hooks for updates of its own lists have no business here.
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
EOF
    local name
    for name in apt.conf sources.list sources.list.d/system-src.sources; do
        cmp -s "$twins/${name##*/}" "$dir/$name" || { mv "$twins/${name##*/}" "$dir/$name"; changed=2; }
    done
    rm -rf "$twins"
    return "$changed"
}

# run_as_root COMMAND...: runs COMMAND as root, directly or through sudo.
run_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo "$@"
    else
        echo "lib.sh: needs root or sudo to run: $*" >&2
        return 1
    fi
}

# project_version: the version that CMakeLists.txt's project() gives, the one
# every package and document shows.
project_version() {
    sed -n 's/^project(Glowpond VERSION \([^ )]*\).*/\1/p' CMakeLists.txt
}

# package_version PACKAGE: the installed version of Debian package PACKAGE.
package_version() {
    dpkg-query -W -f='${Version}' "$1"
}

# use_debian_node_modules: lets emcc's JavaScript tools find the Node modules
# that Debian's emscripten depends on (acorn), also where a Node.js other than
# Debian's is first on the PATH and does not look in /usr/share/nodejs.
use_debian_node_modules() {
    case ":${NODE_PATH:-}:" in
        *:/usr/share/nodejs:*) ;;
        *) export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} ;;
    esac
}

# web_prefixes: the prefixes, kept between runs, of the libraries that the
# WebAssembly build links (scripts/web-deps.sh builds them): SDL 2 and
# GoogleTest, each named after its version and emscripten's; SDL's also after
# its configuration (page: only the subsystems the page uses), so that a new
# one builds anew beside the old.
web_prefixes() {
    local emscripten
    emscripten=emscripten-$(package_version emscripten)
    echo "$(deps_prefix "$emscripten/sdl2-page-$(source_version libsdl2)")" \
        "$(deps_prefix "$emscripten/googletest-$(package_version googletest)")"
}

# browser_test_modules: the folder, kept between runs, that holds in its
# node_modules/ the npm packages that drive the browsers in the web tests, as
# web/package-lock.json pins them (scripts/web-deps.sh installs them there);
# named after the lockfile's hash, so that a new lockfile installs anew.
browser_test_modules() {
    deps_prefix "npm/browser-test-$(sha256sum web/package-lock.json | cut -c 1-16)"
}

# configure_web BUILD_DIR [CMAKE_ARGS...]: configures BUILD_DIR as a
# WebAssembly build (cmake/emscripten.cmake) against the libraries in
# web_prefixes, with warnings as errors.
configure_web() {
    local build=$1 sdl gtest
    shift
    use_debian_node_modules
    read -r sdl gtest < <(web_prefixes)
    # SDL2_DIR: emscripten's own sysroot has an SDL2Config.cmake too, which
    # asks for the port that emcc would download. GTest_DIR goes unused where
    # the tests are off, and says so unless told not to.
    cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/emscripten.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DGLOWPOND_WERROR=ON -DGLOWPOND_BENCH=OFF \
        -DSDL2_DIR="$sdl/lib/cmake/SDL2" -DGTest_DIR="$gtest/lib/cmake/GTest" "$@" >/dev/null
}

# web_folder BUILD_DIR FOLDER: makes FOLDER anew as the page's folder of the
# built WebAssembly BUILD_DIR (its install component `web`): index.html,
# glowpond.js, glowpond.wasm, the icon and the licence, static files that any
# static host serves as they are.
web_folder() {
    rm -rf "$2"
    cmake --install "$1" --component web --prefix "$2" >/dev/null
}

# debian_mirror: the Debian archive that this machine's apt installs from (the
# first deb entry of Debian's own lists, deb822 or one-line), so that a root of
# another release comes from the same place.
debian_mirror() {
    local uri
    uri=$(sed -n 's/^URIs: *\([^ ]*\/debian\)\/*$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
        head -n 1)
    [ -n "$uri" ] || uri=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\/debian\)\/* .*/\2/p' \
        /etc/apt/sources.list 2>/dev/null | head -n 1)
    [ -n "$uri" ] || { echo "lib.sh: no Debian archive among apt's sources" >&2; return 1; }
    echo "$uri"
}

# debian_root RELEASE: prints the tarball of a minimal Debian RELEASE (trixie,
# forky: the minbase variant, with git and ca-certificates), made by mmdebstrap
# from Debian's packages and checked against Debian's keys, as apt checks
# them. Kept between runs under the name of the release and the month, so that
# a later month makes it anew from that month's packages. Stable releases get
# their updates and security suites too.
debian_root() {
    local release=$1 tarball mirror
    tarball=$(deps_prefix "roots/debian-$release-$(date -u +%Y-%m).tar")
    [ ! -f "$tarball" ] || { echo "$tarball"; return 0; }
    mirror=$(debian_mirror) || return 1
    local suites=("deb $mirror $release main") options=()
    if [ "$release" = forky ] || [ "$release" = sid ]; then
        # The archive's lists of a release in the making are signed for a week
        # at a time; a mirror that holds them longer serves them past that date.
        # Their signatures are still checked, in the root too.
        options=(--aptopt='Acquire::Check-Valid-Until "false"')
    else
        suites+=("deb $mirror $release-updates main" "deb ${mirror%/debian}/debian-security $release-security main")
    fi
    mkdir -p "$(dirname "$tarball")"
    echo "Making a Debian $release root from $mirror (once a month): $tarball" >&2
    mmdebstrap --quiet --variant=minbase --include=git,ca-certificates --format=tar "${options[@]}" \
        "$release" "$tarball.part" "${suites[@]}" >&2 ||
        { rm -f "$tarball.part"; echo "lib.sh: mmdebstrap could not make the $release root" >&2; return 1; }
    mv "$tarball.part" "$tarball"
    echo "$tarball"
}

# fresh_root RELEASE DIR: DIR anew as a root of Debian RELEASE (debian_root,
# after installing mmdebstrap), with a fresh clone of this repository's HEAD as
# /root/glowpond: a new machine of that release with the code checked out, as
# a newcomer has it. Needs root.
fresh_root() {
    local release=$1 dir=$2 tarball
    [ "$(id -u)" -eq 0 ] || fail "makes and enters a root with chroot: run it as root"
    install_packages roots
    tarball=$(debian_root "$release") || fail "making the Debian $release root"
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir"
    git clone --quiet --no-hardlinks . "$dir/root/glowpond"
    git -C "$dir/root/glowpond" checkout --quiet --detach "$(git rev-parse HEAD)"
}

# in_root DIR COMMAND...: runs COMMAND as root in the root DIR, in
# /root/glowpond, with a clean environment (no DISPLAY; GLOWPOND_DISPLAY_BASE is
# kept), in a mount namespace of
# its own that holds /proc, /sys, /dev, this machine's /tmp, and apt's
# downloads kept between runs; nothing stays mounted once it ends. Its status
# is COMMAND's. The shared /tmp shows each side the other's X displays (their
# lock files and sockets), so that xvfb-run -a in the root never takes a
# display number that a server outside it is using, or the other way round.
in_root() {
    local dir=$1 archives
    shift
    archives=$(deps_prefix "roots/apt-archives-$(basename "$dir")")
    mkdir -p "$archives/partial"
    cp /etc/resolv.conf "$dir/etc/resolv.conf"
    unshare --mount --propagation private bash -euc '
        dir=$1 archives=$2
        shift 2
        mount -t proc proc "$dir/proc"
        mount --rbind /sys "$dir/sys"
        mount --rbind /dev "$dir/dev"
        mount --bind /tmp "$dir/tmp"
        mount --bind "$archives" "$dir/var/cache/apt/archives"
        exec chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            GLOWPOND_DISPLAY_BASE="${GLOWPOND_DISPLAY_BASE:-99}" \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            /bin/bash -c "cd /root/glowpond && \"\$@\"" bash "$@"' bash "$dir" "$archives" "$@"
}

# newcomer_in_root DIR: in the root DIR (fresh_root), what the README's quick
# start has a newcomer run on a machine without a display:
# GLOWPOND_HEADLESS=1 scripts/demo.sh, which must end with status 0 and leave a
# frame summary and a 600x600 screenshot, then scripts/test.sh, every test.
newcomer_in_root() {
    local dir=$1 output started=$SECONDS
    output=$(in_root "$dir" env GLOWPOND_HEADLESS=1 scripts/demo.sh 2>&1) ||
        fail "scripts/demo.sh in $dir ended with a failure:"$'\n'"$output"
    printf '%s\n' "$output"
    grep -qE '^frames [1-9][0-9]*, median [0-9.]+ ms' <<<"$output" ||
        fail "scripts/demo.sh in $dir printed no frame summary"
    [ "$(identify -format %wx%h "$dir/root/glowpond/build/release/screenshot.png" 2>/dev/null)" = 600x600 ] ||
        fail "scripts/demo.sh in $dir left no 600x600 screenshot"
    in_root "$dir" scripts/test.sh || fail "scripts/test.sh in $dir (above)"
    echo "$(basename "$0"): scripts/demo.sh and scripts/test.sh passed in $dir in $((SECONDS - started)) s"
}
