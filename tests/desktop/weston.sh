# weston's headless compositor, for the tests that run the program on
# Wayland without an X display.

# A Wayland compositor instead of the X display: weston's headless back-end,
# which draws nothing and has no seat, listening on a socket in a private
# runtime folder (mode 0700). Extra arguments go to weston; its log is
# WESTON_LOG. It is stopped, and the folder with its socket removed, on exit.
start_weston() {
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-zakhod
    unset DISPLAY
    WESTON_LOG=$XDG_RUNTIME_DIR/weston.log
    on_exit stop_weston
    weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --no-config \
        --width=1024 --height=768 --log="$WESTON_LOG" "$@" >/dev/null 2>&1 &
    WESTON_PID=$!
    for _ in $(seq 200); do
        [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] && return 0
        kill -0 "$WESTON_PID" 2>/dev/null || break
        sleep 0.05
    done
    fail "weston did not start: $(tail -n 5 "$WESTON_LOG" 2>/dev/null)"
}

stop_weston() {
    [[ -n ${PROGRAM_PID:-} ]] && kill "$PROGRAM_PID" 2>/dev/null || true
    if [[ -n ${WESTON_PID:-} ]]; then
        kill "$WESTON_PID" 2>/dev/null || true
        wait "$WESTON_PID" 2>/dev/null || true
    fi
    rm -rf "$XDG_RUNTIME_DIR"
}
