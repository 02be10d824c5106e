# Shared by the scripts that build, run and test the demo; source it from the
# repository root.

# install_packages GROUP...: installs what the groups need (see install-deps.sh)
# unless a calling script has already done so for everything it runs, as CI does.
install_packages() {
    [ -n "${GLOWPOND_PACKAGES_READY:-}" ] || scripts/install-deps.sh "$@"
}

# build_demo BUILD_DIR BUILD_TYPE: builds glowpond and the close_request tool. A
# new build directory gets neither tests nor benchmarks, which need packages
# that running the demo does not; one that exists keeps its options.
build_demo() {
    local options=()
    [ -f "$1/CMakeCache.txt" ] || options=(-DGLOWPOND_TESTS=OFF -DGLOWPOND_BENCH=OFF)
    cmake -S . -B "$1" -DCMAKE_BUILD_TYPE="$2" "${options[@]}" >/dev/null
    cmake --build "$1" -j"$(nproc)" --target glowpond close_request >/dev/null
}

# build_and_test BUILD_DIR [WRAPPER...] [-- CMAKE_ARGS...]: builds everything
# with warnings as errors and runs the whole suite on a fresh virtual display,
# through WRAPPER (a command and its arguments) when one is given. One test at
# a time: tests find their windows by title and read their pixels from the X
# server, which a second window could overlap.
build_and_test() {
    local build=$1 wrapper=()
    shift
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        wrapper+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOWPOND_WERROR=ON "$@" >/dev/null
    cmake --build "$build" -j"$(nproc)"
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        "${wrapper[@]}" ctest --test-dir "$build" --output-on-failure --timeout 600
}

# rerun_on_virtual_display BUILD_DIR SCREEN [ARGS...]: runs the calling script
# again, with ARGS, on a fresh Xvfb display of SCREEN (WxHxDEPTH), telling it
# where it is.
rerun_on_virtual_display() {
    local build=$1 screen=$2
    shift 2
    exec env GLOWPOND_ON_DISPLAY=1 GLOWPOND_BUILD="$build" \
        xvfb-run -a -s "-screen 0 $screen" "scripts/$(basename "$0")" "$@"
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
# SECONDS. Fails unless glowpond ends with status 0.
run_glowpond() {
    # Prefixed names: DURING sees these locals, and must see its script's own.
    local run_build=$1 run_output=$2 run_frames=$3 run_seconds=$4 run_during=$5
    shift 5
    "$@" "$run_build/glowpond" >"$run_output" &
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
