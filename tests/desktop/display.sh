# The private X display under a window manager (start_desktop), with a
# session bus of its own for the window managers that want one, and what
# the tests ask of the display as a whole.

# WM names the window manager: openbox (the default), mutter, metacity,
# kwin_x11, xfwm4 or icewm on an X display of its own; or gnome-wayland or
# kde-wayland, a Wayland session with its Xwayland (start_wayland_session).
# Those that want a session bus get one of their own, which the program
# does not share; the window manager's output goes to WM_LOG.
WM=${WM:-openbox}

# A session bus of the desktop's own in its runtime folder, for the window
# manager or compositor; sets SESSION_BUS (its address) and BUS_PID.
start_session_bus() {
    local bus
    bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 \
        --address="unix:path=$XDG_RUNTIME_DIR/bus") || fail "no session bus"
    SESSION_BUS=$(head -n1 <<<"$bus")
    BUS_PID=$(sed -n 2p <<<"$bus")
}

start_desktop() {
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    on_exit stop_desktop
    case $WM in gnome-wayland | kde-wayland) start_wayland_session; return ;; esac
    local fdfile
    fdfile=$(mktemp)
    # -noreset: a server that starts afresh whenever its last client leaves
    # turns away a window manager that connects meanwhile. r: a key held
    # down repeats, as on a user's desktop. SCREEN_SIZE sets the screen's
    # size (1024x768 when unset), the largest xrandr can make it later.
    Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE:-1024x768}x24" -nolisten tcp -noreset r 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [[ -s $fdfile ]] && break; sleep 0.05; done
    [[ -s $fdfile ]] || fail "Xvfb did not start"
    export DISPLAY=:$(head -n1 "$fdfile")
    rm -f "$fdfile"
    WM_LOG=$XDG_RUNTIME_DIR/wm.log
    if [[ $WM == openbox ]]; then
        # openbox runs its start-up command once it manages windows.
        local ready
        ready=$(mktemp -u)
        openbox --startup "touch $ready" >"$WM_LOG" 2>&1 &
        WM_PID=$!
        for _ in $(seq 200); do [[ -e $ready ]] && break; sleep 0.05; done
        [[ -e $ready ]] || fail "the window manager did not start"
        rm -f "$ready"
        return 0
    fi
    local command
    case $WM in
        mutter) command=(mutter --x11 --replace --sm-disable) ;;
        metacity) command=(metacity --replace) ;;
        # Without compositing, as on a machine with no 3D driver.
        kwin_x11) command=(env KWIN_COMPOSE=N kwin_x11 --replace) ;;
        xfwm4) command=(xfwm4 --replace --compositor=off) ;;
        icewm) command=(icewm --replace) ;;
        *) fail "unknown window manager $WM" ;;
    esac
    command -v "$WM" >/dev/null || fail "$WM is not installed (scripts/setup.sh --tests installs it)"
    start_session_bus
    DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS "${command[@]}" >"$WM_LOG" 2>&1 &
    WM_PID=$!
    # A window manager announces itself on the root window once it has
    # taken over the screen.
    for _ in $(seq 400); do
        wm_name >/dev/null && return 0
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.05
    done
    fail "$WM did not start: $(tail -n 5 "$WM_LOG")"
}

stop_desktop() {
    [[ -n ${PROGRAM_PID:-} ]] && kill "$PROGRAM_PID" 2>/dev/null || true
    [[ -n ${REMOTE_POINTER_PID:-} ]] && kill "$REMOTE_POINTER_PID" 2>/dev/null || true
    # The program the compositor started, which reported the session.
    [[ -s $XDG_RUNTIME_DIR/session-environment.pid ]] && kill "$(cat "$XDG_RUNTIME_DIR/session-environment.pid")" 2>/dev/null || true
    [[ -n ${WM_PID:-} ]] && stop_child "$WM_PID"
    [[ -n ${BUS_PID:-} ]] && kill "$BUS_PID" 2>/dev/null || true
    # An X server still going away takes its socket with it, even one that
    # the next server on the same display number has made meanwhile.
    if [[ -n ${XVFB_PID:-} ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    rm -rf "$XDG_RUNTIME_DIR"
}

# The name the running window manager gives itself.
wm_name() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p')
    [[ -n $check ]] || return 1
    xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = "\(.*\)"/\1/p' | grep .
}

# The size of the X screen, "width height" in its pixels.
screen_geometry() {
    xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'
}
