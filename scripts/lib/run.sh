# shellcheck shell=bash
# Running the demo and watching it: for the scripts that start glowpond on a
# display, wait for its frames, close it as a window manager does and judge
# how it ended. Source it after scripts/lib.sh.

# field_size BUILD_DIR: the field's size, the window's, in BUILD_DIR's build,
# as WIDTHxHEIGHT: the build writes it (CMakeLists.txt), from the one place
# that sets it.
field_size() {
    local size
    size=$(cat "$1/field-size.txt" 2>/dev/null) || fail "$1 has no field-size.txt: configure it first"
    [[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || fail "$1/field-size.txt holds '$size', not WIDTHxHEIGHT"
    echo "$size"
}

# prepare GROUP PRESET SCREEN [ARGS...]: the opening of every script that runs
# the demo. Installs GROUP's packages and builds glowpond and the close_request
# tool in PRESET's build (build/PRESET). Then, unless SCREEN is "none", runs the
# calling script again with ARGS on a fresh virtual display of SCREEN (WxHxD,
# or "field": the size of the build's field, the window, 24 bits deep), telling
# it where it is (GLOWPOND_ON_DISPLAY), and exits with its status. In that
# second run it does nothing.
prepare() {
    local group=$1 preset=$2 screen=$3
    shift 3
    [ -z "${GLOWPOND_ON_DISPLAY:-}" ] || return 0
    install_packages "$group"
    configure_preset "$preset"
    build_targets "build/$preset" glowpond close_request >/dev/null
    [ "$screen" != none ] || return 0
    [ "$screen" != field ] || screen=$(field_size "build/$preset")x24
    local status=0
    on_virtual_display "$screen" env GLOWPOND_ON_DISPLAY=1 "scripts/$(basename "$0")" "$@" ||
        status=$?
    exit "$status"
}

# wait_for_frames OUTPUT COUNT SECONDS: waits until the running glowpond
# ($program_pid), writing to OUTPUT, has printed COUNT lines. Fails if it ends
# before that, or if SECONDS pass.
wait_for_frames() {
    local deadline=$((SECONDS + $3))
    while [ "$(wc -l <"$1")" -lt "$2" ]; do
        kill -0 "$program_pid" 2>/dev/null ||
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
        kill -0 "$program_pid" 2>/dev/null || fail "glowpond ended before $1 s had passed"
        sleep 0.1
    done
}

# close_and_wait TOOLS TITLE SECONDS: asks the window TITLE of the running
# program ($program_pid) to close, as a window manager does, with TOOLS's
# close_request, and waits for the program to end. Fails unless it ends within
# SECONDS with status 0.
close_and_wait() {
    local tools=$1 title=$2 seconds=$3 deadline status=0
    "$tools/tools/close_request" "$title" $((seconds * 1000)) || fail "could not ask $title to close"
    deadline=$((SECONDS + seconds))
    while kill -0 "$program_pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$title did not end within $seconds s of the close request"
        sleep 0.05
    done
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the close request ended $title with status $status, not 0"
}

# run_glowpond BUILD_DIR OUTPUT FRAMES SECONDS DURING [WRAPPER...]: the one way
# the scripts run the demo. Starts BUILD_DIR's glowpond (through WRAPPER, such
# as valgrind, when one is given) with its standard output in OUTPUT, waits
# until it has printed FRAMES frames, calls the shell function DURING while it
# runs ($program_pid is its process), then closes its window the way a window
# manager does and waits for it to end. Each of those waits lasts at most
# SECONDS. Fails unless glowpond ends with status 0. With glowpond_program set,
# that program runs instead of BUILD_DIR's glowpond (a packaged one), and
# BUILD_DIR gives only the close_request tool.
run_glowpond() {
    # Prefixed names: DURING sees these locals, and must see its script's own.
    local run_build=$1 run_output=$2 run_frames=$3 run_seconds=$4 run_during=$5
    shift 5
    "$@" "${glowpond_program:-$run_build/glowpond}" >"$run_output" &
    program_pid=$!
    wait_for_frames "$run_output" "$run_frames" "$run_seconds"
    "$run_during"
    close_and_wait "$run_build" Glowpond "$run_seconds"
}

# frame_stats FILE: of the frame times in FILE (one "%f" per line), prints the
# count, the median (the middle one, or the mean of the middle two), the 99th
# percentile (nearest rank), the least and the greatest, on one line.
frame_stats() {
    sort -g "$1" | awk '
        { t[NR] = $1 }
        END {
            median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            print NR, median, t[int(NR * 0.99 + 0.999999)], t[1], t[NR]
        }'
}

# capture BUILD_DIR SECONDS SCREENSHOT: runs glowpond on the current display for
# SECONDS after its first frame, saves its window as SCREENSHOT, closes it the
# way a window manager would and prints a frame-time summary. Fails unless
# glowpond ends with status 0. Its frame times go to a temporary file that the
# script removes when it exits.
capture() {
    local capture_build=$1 capture_seconds=$2 capture_screenshot=$3 count median least most
    capture_frames=$(mktemp)
    trap 'rm -f "$capture_frames"' EXIT
    # Two frame lines out: the first frame has been presented.
    run_glowpond "$1" "$capture_frames" 2 60 screenshot_after_seconds
    read -r count median _ least most < <(frame_stats "$capture_frames")
    printf 'frames %d, median %.3f ms, min %.3f ms, max %.3f ms (exit status 0)\n' \
        "$count" "$median" "$least" "$most"
    echo "screenshot: $capture_screenshot"
}

# What capture does while glowpond runs.
screenshot_after_seconds() {
    keep_running "$capture_seconds"
    mkdir -p "$(dirname "$capture_screenshot")"
    import -window root -crop "$(field_size "$capture_build")+0+0" +repage "$capture_screenshot"
}
