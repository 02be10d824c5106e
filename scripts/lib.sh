# Shared by the scripts that run the demo; source it from the repository root.

# build_demo BUILD_DIR BUILD_TYPE: builds glowpond and the close_request tool.
build_demo() {
    cmake -S . -B "$1" -DCMAKE_BUILD_TYPE="$2" >/dev/null
    cmake --build "$1" -j"$(nproc)" --target glowpond close_request >/dev/null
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

# wait_for_frames OUTPUT PID COUNT: waits until glowpond (PID), writing to
# OUTPUT, has printed COUNT frame lines; exits 1 if it ends before that.
wait_for_frames() {
    while [ "$(wc -l <"$1")" -lt "$3" ]; do
        if ! kill -0 "$2" 2>/dev/null; then
            echo "$(basename "$0"): glowpond ended after $(wc -l <"$1") frames" >&2
            exit 1
        fi
        sleep 0.05
    done
}
