# shellcheck shell=bash
# A headless Wayland compositor, for the tests that run glowpond on Wayland:
# sway on wlroots' headless backend, drawing in software (pixman), with no
# input devices and no Xwayland, so that SDL's Wayland driver is the only way
# onto it. sway refuses to run as root: as root it runs as the user nobody.
# It needs nothing of lib.sh, so that a test can source it alone to run a
# compositor of its own (tests/wayland_test.cpp).

# run_compositor DIR: runs the compositor in the foreground (the calling shell
# becomes sway), with DIR as its runtime directory, made here: its Wayland
# socket (wayland-N) and its IPC socket (sway-ipc.*.sock, for swaymsg) appear
# there, and its log goes to DIR/compositor.log. Windows titled "Glowpond"
# float at the top left corner at the size they ask for, with no border, on
# one 1280x1024 output; nothing else is drawn (no background, no bar).
run_compositor() {
    local dir=$1 drop=()
    mkdir -p "$dir"
    chmod 700 "$dir"
    cat >"$dir/sway.conf" <<'EOF'
xwayland disable
output HEADLESS-1 resolution 1280x1024 position 0 0
default_border none
default_floating_border none
for_window [title="^Glowpond$"] floating enable, move position 0 0
EOF
    if [ "$(id -u)" -eq 0 ]; then
        chown -R 65534:65534 "$dir"
        drop=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    exec "${drop[@]}" env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CACHE_HOME="$dir/cache" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway --config "$dir/sway.conf" 2>"$dir/compositor.log" </dev/null
}

# run_seatless_compositor DIR: weston's headless backend in the foreground
# (the calling shell becomes weston), DIR its runtime directory, made here,
# its socket DIR/wayland-glowpond, its log DIR/compositor.log. weston 10
# (Debian 12) offers no seat there, which SDL 2 before 2.30 cannot start on.
run_seatless_compositor() {
    local dir=$1
    mkdir -p "$dir"
    chmod 700 "$dir"
    exec env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir" \
        weston --backend=headless-backend.so --socket=wayland-glowpond --no-config \
        2>"$dir/compositor.log" </dev/null
}

# compositor_socket DIR: prints the name of the Wayland socket that the
# compositor in DIR listens on, once it is there; nothing before.
compositor_socket() {
    local socket
    for socket in "$1"/wayland-*; do
        [ -S "$socket" ] && { basename "$socket"; return 0; }
    done
    return 1
}

# on_wayland_display COMMAND...: runs COMMAND on a fresh headless compositor
# (run_compositor) of its own, then stops the compositor and removes its
# runtime directory, a new one under /tmp named after GLOWPOND_DISPLAY_BASE
# (default 99). COMMAND finds it as a Wayland client does, through
# XDG_RUNTIME_DIR and WAYLAND_DISPLAY, and as swaymsg does, through SWAYSOCK;
# DISPLAY is unset, so that nothing reaches an X server instead. Its status is
# COMMAND's.
on_wayland_display() {
    local dir compositor socket="" ipc="" deadline=$((SECONDS + 30)) status=0
    dir=$(mktemp -d "/tmp/glowpond-wayland-${GLOWPOND_DISPLAY_BASE:-99}.XXXXXX")
    run_compositor "$dir" &
    compositor=$!
    until socket=$(compositor_socket "$dir") && ipc=$(compgen -G "$dir/sway-ipc.*.sock"); do
        if ! kill -0 "$compositor" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "$(basename "$0"): the headless compositor did not start; its log:" >&2
            cat "$dir/compositor.log" >&2 || true
            kill "$compositor" 2>/dev/null || true
            rm -rf "$dir"
            return 1
        fi
        sleep 0.05
    done
    env -u DISPLAY XDG_RUNTIME_DIR="$dir" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" "$@" || status=$?
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
    rm -rf "$dir"
    return "$status"
}
