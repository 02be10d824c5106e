# shellcheck shell=bash
# What every script shares: its help, its failure, the packages it installs,
# the builds it makes through CMakePresets.json and the virtual displays it
# runs on. Source it from the repository root. What only some scripts need
# stands beside it in scripts/lib/, each file for one concern: run.sh (running
# the demo and watching it), deps.sh (the dependency cache, Debian's source
# packages, the other targets' libraries), roots.sh (roots of other Debian
# releases), report.sh (the performance report) and changelog.sh (the
# changelog's rule). Every build a script makes is a preset's, in build/PRESET unless
# the script says otherwise.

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

# fail MESSAGE: reports MESSAGE as the calling script's failure, ends the
# program it started in the background (program_pid, where set) and exits 1.
fail() {
    echo "$(basename "$0"): FAILED: $*" >&2
    [ -z "${program_pid:-}" ] || kill -KILL "$program_pid" 2>/dev/null || true
    exit 1
}

# can_run_as_root: whether this script is root, or sudo lets it run commands as
# root without asking for a password.
can_run_as_root() {
    [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; }
}

# run_as_root COMMAND...: runs COMMAND as root, directly or through sudo.
run_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif can_run_as_root; then
        sudo "$@"
    else
        echo "$(basename "$0"): needs root or sudo to run: $*" >&2
        return 1
    fi
}

# install_packages GROUP...: installs what the groups need (see install-deps.sh)
# unless a calling script has already done so for everything it runs and says
# so with GLOWPOND_PACKAGES_READY=1, as CI does.
install_packages() {
    [ -n "${GLOWPOND_PACKAGES_READY:-}" ] || scripts/install-deps.sh "$@"
}

# configure_preset PRESET [CMAKE_ARGS...]: configures the build of CMakePresets.json's
# configure preset PRESET, in build/PRESET or in the directory that a -B DIR
# among CMAKE_ARGS names. Every configuration of this tree goes through here,
# and refuses a directory that something else configured (by hand, or another
# preset), whose type and options it would otherwise change.
configure_preset() {
    local preset=$1 dir=build/$1 made
    shift
    local args=("$@") i
    for ((i = 0; i < ${#args[@]}; ++i)); do
        [ "${args[i]}" != -B ] || dir=${args[i + 1]:-$dir}
    done
    if [ -f "$dir/CMakeCache.txt" ]; then
        made=$(sed -n 's/^GLOWPOND_PRESET:[A-Z]*=//p' "$dir/CMakeCache.txt")
        if [ "$made" != "$preset" ]; then
            [ -n "$made" ] && made="the preset $made" || made="hand"
            fail "$dir was configured by $made, not by the preset $preset, which would change its" \
                "type and options: remove $dir, or use another directory for that build"
        fi
    fi
    cmake --preset "$preset" "$@" >/dev/null
}

# build_targets BUILD_DIR [TARGET...]: builds the TARGETs (everything when none
# is named) in the configured BUILD_DIR, one job per core.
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

# test_preset PRESET [WRAPPER...]: runs the suite of CMakePresets.json's test
# preset PRESET (its timeouts and environment) on a fresh virtual display,
# through WRAPPER (a command and its arguments) when one is given, one job per
# core: the tests that need the display to themselves hold it (RESOURCE_LOCK,
# tests/CMakeLists.txt).
test_preset() {
    local preset=$1
    shift
    on_virtual_display 1280x1024x24 "$@" ctest --preset "$preset" -j"$(nproc)"
}

# build_and_test PRESET [CMAKE_ARGS...]: configures and builds PRESET's build,
# then runs its suite (test_preset).
build_and_test() {
    local preset=$1
    shift
    configure_preset "$preset" "$@" || fail "configuring the $preset build"
    cmake --build --preset "$preset" || fail "building the $preset build"
    test_preset "$preset" || fail "the $preset build's tests (see ctest's output above)"
}

# clone_head DIR: a fresh clone of this repository's HEAD in DIR, as a newcomer
# has it: only what is committed.
clone_head() {
    git clone --quiet --no-hardlinks . "$1" && git -C "$1" checkout --quiet --detach "$(git rev-parse HEAD)"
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
