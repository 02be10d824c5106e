# shellcheck shell=bash
# The dependency cache and what it keeps: libraries built for the other
# targets (Windows, the web) and with other compilers, Debian's source packages
# they are built from, the npm packages of the browser tests and of the
# Markdown link check; and the web page's and Wine's places. Source it after
# scripts/lib.sh.

# deps_prefix NAME: the folder that keeps a dependency built for another target
# between runs, so that a second run does not build it again. NAME carries the
# versions it was built from (source package and compiler), so that a new
# version builds anew beside the old. GLOWPOND_DEPS moves the whole cache;
# else it is glowpond/ in XDG_CACHE_HOME (default ~/.cache).
deps_prefix() {
    echo "${GLOWPOND_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/glowpond}/$1"
}

# deps_scratch: a new empty folder inside the cache, to build a dependency in
# before publish moves it into place (the same file system, so the move is
# one rename).
deps_scratch() {
    mkdir -p "$(deps_prefix building)"
    mktemp -d "$(deps_prefix building)/XXXXXX"
}

# publish STAGING PREFIX: moves a finished STAGING folder to PREFIX, so that a
# prefix exists only once it is whole.
publish() {
    mkdir -p "$(dirname "$2")"
    rm -rf "$2"
    mv -T "$1" "$2"
}

# build_googletest PREFIX CONFIGURE...: builds GoogleTest from the sources that
# libgtest-dev installs (/usr/src/googletest) into PREFIX, configured by
# CONFIGURE (a cmake command with what it needs around it: `env CXX=g++-11
# cmake`, `emcmake cmake -Dgtest_disable_pthreads=ON`).
build_googletest() {
    local prefix=$1 work
    shift
    work=$(deps_scratch)
    "$@" -S /usr/src/googletest -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$work/prefix" >/dev/null &&
        build_targets "$work/build" >/dev/null && cmake --install "$work/build" >/dev/null &&
        publish "$work/prefix" "$prefix"
    local status=$?
    rm -rf "$work"
    return "$status"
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
        [ -n "$version" ] || { echo "deps.sh: apt knows no source package '$package'" >&2; return 1; }
        local upstream=${version#*:}
        upstream=${upstream%-*}
        if [ -d "$dest/$package-$upstream" ] ||
            (cd "$dest" && source_apt apt-get source -qq "$package=$version" >/dev/null 2>&1); then
            echo "$dest/$package-$upstream"
            return 0
        fi
    done
    echo "deps.sh: apt-get source $package=$version failed" >&2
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
    # shellcheck disable=SC1003 # a backslash, quoted, is what the pattern means
    case $dir in
        *'"'* | *'\'*)
            echo "deps.sh: apt cannot be configured in $dir (a quote or a backslash)" >&2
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
            echo "deps.sh: apt-get update of the source lists in $dir failed" >&2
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
        echo "deps.sh: no deb entry in $list or ${system_sources[*]} to find source packages from" >&2
        return 1
    fi
    cat >"$twins/apt.conf" <<EOF
// Glowpond's own apt configuration for Debian's source packages, written by
// scripts/lib/deps.sh (update_source_lists); the system's /etc/apt is not changed.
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

# use_debian_node_modules: lets emcc's JavaScript tools find the Node modules
# that Debian's emscripten depends on (acorn), also where a Node.js other than
# Debian's is first on the PATH and does not look in /usr/share/nodejs: puts
# that folder first in NODE_PATH, keeping what NODE_PATH had.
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

# web_environment: what the web presets (CMakePresets.json) build against,
# exported: GLOWPOND_WEB_SDL2 and GLOWPOND_WEB_GTEST, the prefixes of
# web_prefixes, which the presets name as SDL2_DIR and GTest_DIR (emscripten's
# own sysroot has an SDL2Config.cmake too, which asks for the port that emcc
# would download); and Debian's Node modules for emcc's tools.
web_environment() {
    use_debian_node_modules
    read -r GLOWPOND_WEB_SDL2 GLOWPOND_WEB_GTEST < <(web_prefixes)
    export GLOWPOND_WEB_SDL2 GLOWPOND_WEB_GTEST
}

# npm_modules FOLDER NAME: the folder, kept between runs, that holds in its
# node_modules/ the npm packages that FOLDER/package-lock.json pins; named NAME
# and after the lockfile's hash, so that a new lockfile installs anew.
npm_modules() {
    deps_prefix "npm/$2-$(sha256sum "$1/package-lock.json" | cut -c 1-16)"
}

# install_npm_modules FOLDER PREFIX [NPM_CI_ARGS...]: unless they are there,
# installs into PREFIX (npm_modules) the npm packages exactly as
# FOLDER/package-lock.json pins them, by `npm ci` of the project's own npm
# (project_npm), with no install script run.
install_npm_modules() {
    local folder=$1 prefix=$2 npm
    shift 2
    [ ! -d "$prefix/node_modules" ] || return 0
    npm=$(project_npm) || return 1
    npm_ci "$folder" "$prefix" node "$npm" -- "$@"
}

# project_npm: installs, unless it is there, the npm that
# scripts/npm/package-lock.json pins, with the system's npm, and prints its
# npm-cli.js. The project's other lockfiles are installed by that one npm on
# every Node.js from Debian 12's 18.20.4 on, whatever npm the system has:
# Debian 12 and 13 ship npm 9.2.0, whose `npm ci` stops at web/'s overrides
# (its @npmcli/arborist compares the tag `latest`, by which Lighthouse's trace
# engine names two of its packages, as a version range: "Invalid comparator:
# latest"); the npm of other installs of Node.js is newer and differs again.
# npm 10.9 runs on Node.js 18.17 and newer; 11 asks for 20.17.
project_npm() {
    local prefix
    prefix=$(npm_modules scripts/npm npm)
    [ -d "$prefix/node_modules" ] || npm_ci scripts/npm "$prefix" npm -- --engine-strict || return 1
    echo "$prefix/node_modules/npm/bin/npm-cli.js"
}

# npm_ci FOLDER PREFIX NPM... -- [NPM_CI_ARGS...]: installs into PREFIX the
# npm packages that FOLDER/package-lock.json pins, by `NPM... ci` in a scratch
# folder that then becomes PREFIX whole.
npm_ci() {
    local folder=$1 prefix=$2 work npm=()
    shift 2
    while [ "$1" != -- ]; do
        npm+=("$1")
        shift
    done
    shift
    work=$(deps_scratch)
    cp "$folder/package.json" "$folder/package-lock.json" "$work/"
    if ! (cd "$work" && "${npm[@]}" ci --ignore-scripts --no-audit --no-fund --loglevel=error "$@" >/dev/null); then
        rm -rf "$work"
        echo "deps.sh: npm ci of $folder/package-lock.json into $prefix failed (${npm[*]}," \
            "$("${npm[@]}" --version 2>/dev/null), on Node.js $(node --version))" >&2
        return 1
    fi
    publish "$work" "$prefix"
}

# browser_test_modules: npm_modules of the packages that drive the browsers in
# the web tests (web/; scripts/web-deps.sh installs them).
browser_test_modules() {
    npm_modules web browser-test
}

# web_folder BUILD_DIR FOLDER: makes FOLDER anew as the page's folder of the
# built WebAssembly BUILD_DIR (its install component `web`): index.html,
# glowpond.js, glowpond.wasm, the icon and the licence, static files that any
# static host serves as they are.
web_folder() {
    rm -rf "$2"
    cmake --install "$1" --component web --prefix "$2" >/dev/null
}


# check_web_folder FOLDER: fails unless FOLDER is the page's folder as a static
# host gets it: its five files alone, the licence, and the icon that the page
# names among them.
check_web_folder() {
    local site=$1 files icon
    files=$(cd "$site" && echo *)
    [ "$files" = "LICENSE.txt glowpond.js glowpond.png glowpond.wasm index.html" ] ||
        fail "$site holds $files, not the page's five files"
    cmp -s LICENSE "$site/LICENSE.txt" || fail "$site/LICENSE.txt is not LICENSE"
    icon=$(grep -o '<link rel="icon" type="image/png" href="[^"]*"' "$site/index.html" | cut -d'"' -f6)
    { [ -n "$icon" ] && head -c 4 "$site/$icon" 2>/dev/null | grep -q PNG; } ||
        fail "the page's icon (${icon:-none named in index.html}) is not a PNG in $site"
}

# fixed_layout: the prefix that runs a command (Wine, or what starts it) with
# the address space laid out without randomisation, which everything it starts
# keeps: Wine's start needs a fixed address that a randomly placed heap can
# hold (cmake/x86_64-w64-mingw32.cmake says how). A command, not a function,
# so that a program started in the background with it is that program's
# process itself (setarch runs it in its own place).
# shellcheck disable=SC2034 # read by the scripts that source this file
fixed_layout=(setarch -R)

# wine_environment WINEPREFIX [DLL_FOLDER]: Wine's state in WINEPREFIX, its
# messages about itself quiet, no Mono or Gecko to offer to download (nothing
# here needs them); DLLs found in DLL_FOLDER where one is given, otherwise only
# beside the program.
wine_environment() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ -n "${2:-}" ]; then
        export WINEPATH=$2
    else
        unset WINEPATH
    fi
}
