# Shared by the end-to-end tests and the screenshot of scripts/run.sh: a
# private X display (no network listener) with a window manager,
# the program under test, and a few checks as a user would make them.
# Source it; it defines start_desktop, start_program and the helpers.
set -euo pipefail
# The waits below last a few seconds; a program run under a slow tool (such
# as valgrind) gets PATIENCE times as long.
PATIENCE=${PATIENCE:-1}

fail() { echo "FAIL: $*" >&2; exit 1; }

# WM names the window manager: openbox (the default), mutter, metacity,
# kwin_x11, xfwm4 or icewm. Those that want a session bus get one of their
# own, which the program does not share; the window manager's output goes
# to WM_LOG.
WM=${WM:-openbox}

start_desktop() {
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap stop_desktop EXIT
    local fdfile
    fdfile=$(mktemp)
    # -noreset: a server that starts afresh whenever its last client leaves
    # turns away a window manager that connects meanwhile.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [[ -s $fdfile ]] && break; sleep 0.05; done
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
    local bus
    bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 \
        --address="unix:path=$XDG_RUNTIME_DIR/bus") || fail "no session bus"
    BUS_PID=$(sed -n 2p <<<"$bus")
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 <<<"$bus") "${command[@]}" >"$WM_LOG" 2>&1 &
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

# The name the running window manager gives itself.
wm_name() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p')
    [[ -n $check ]] || return 1
    xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = "\(.*\)"/\1/p' | grep .
}

stop_desktop() {
    [[ -n ${PROGRAM_PID:-} ]] && kill "$PROGRAM_PID" 2>/dev/null || true
    if [[ -n ${WM_PID:-} ]]; then
        kill "$WM_PID" 2>/dev/null || true
        wait "$WM_PID" 2>/dev/null || true
    fi
    [[ -n ${BUS_PID:-} ]] && kill "$BUS_PID" 2>/dev/null || true
    # An X server still going away takes its socket with it, even one that
    # the next server on the same display number has made meanwhile.
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    rm -rf "$XDG_RUNTIME_DIR"
}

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
    trap stop_weston EXIT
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

# Starts the program (the command given, which execs it) and waits for its
# main window; sets PROGRAM_PID and MAIN.
start_program() {
    "$@" &
    PROGRAM_PID=$!
    MAIN=$(timeout 20 xdotool search --sync --onlyvisible --pid "$PROGRAM_PID" --name 'Заход к провайдеру' | head -n1) \
        || fail "the dial-up window did not appear"
    sleep 0.3
}

# The program's windows that are mapped, one "title|x|y|w|h" line each.
mapped_windows() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        echo "$(xdotool getwindowname "$id")|$X|$Y|$WIDTH|$HEIGHT"
    done
}

# Client geometry of a window as "x y w h" in screen pixels.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# Frame extents "left right top bottom" the window manager put around it.
frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'
}

# Clicks at client coordinates of a window, as the pointer would.
click_at() {
    local x y w h
    read -r x y w h < <(client_geometry "$1")
    xdotool mousemove "$((x + $2))" "$((y + $3))" click 1
    sleep 0.3
}

# Number of dark pixels in a rectangle of a window's client area.
dark_pixels() {
    import -window "$1" png:- | convert png:- -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 50% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# Waits until the window has the keyboard.
wait_active() {
    for _ in $(seq $((100 * PATIENCE))); do
        [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]] && return 0
        sleep 0.05
    done
    fail "window $1 did not become active"
}

# Presses a key as a user would, once the window has the keyboard.
press_key() {
    wait_active "$1"
    xdotool key "$2"
    sleep 0.2
}

# Runs a check until it holds, for up to two seconds: a window uncovered a
# moment ago may not have been painted again yet.
retry() {
    for _ in $(seq $((40 * PATIENCE))); do "$@" && return 0; sleep 0.05; done
    return 1
}

# Waits for the program to end; sets EXIT_STATUS.
wait_exit() {
    for _ in $(seq $((200 * PATIENCE))); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program did not end"
    EXIT_STATUS=0
    wait "$PROGRAM_PID" || EXIT_STATUS=$?
    PROGRAM_PID=
}

# Clicks the close box of a window's frame: the window managers the
# tests run put it at the right end of the title bar by default.
click_close_box() {
    local x y w h left right top bottom
    read -r x y w h < <(client_geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    xdotool mousemove "$((x + w + right - 12))" "$((y - top / 2))" click 1
    sleep 0.5
}

# Kills the display server (its pid is $1) under the program: the program
# must end within two seconds with status 1, killed by nothing. Sets ELAPSED
# to the milliseconds it took.
kill_display_under_program() {
    kill -KILL "$1"
    local started
    started=$(date +%s%N)
    wait_exit
    ELAPSED=$(( ($(date +%s%N) - started) / 1000000 ))
    [[ $EXIT_STATUS == 1 ]] || fail "display lost: exit status $EXIT_STATUS"
    (( ELAPSED < 2000 )) || fail "display lost: the program took $ELAPSED ms to end"
}

# The program's mapped windows with exactly this title, one id a line.
windows_titled() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id") == "$1" ]] && echo "$id"
    done
    return 0
}

# Waits until a window of the program with exactly this title is mapped; prints its id.
wait_window() {
    local found
    for _ in $(seq $((100 * PATIENCE))); do
        found=$(windows_titled "$1" | tail -n1)
        [[ -n $found ]] && { echo "$found"; return 0; }
        sleep 0.05
    done
    fail "no window titled '$1'"
}

# Waits until the program has exactly this many windows mapped.
wait_mapped_count() {
    for _ in $(seq $((100 * PATIENCE))); do
        [[ $(mapped_windows | grep -c .) == "$1" ]] && return 0
        sleep 0.05
    done
    fail "expected $1 mapped windows, found: $(mapped_windows)"
}

# The program's mapped windows from bottom to top, by title.
stacking_titles() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xdotool getwindowname "$id"
    done
}

# With SCREENSHOTS set to a folder, saves a picture of a window with its frame.
screenshot() {
    [[ -n ${SCREENSHOTS:-} ]] || return 0
    sleep 0.3
    import -window "$1" -frame "$SCREENSHOTS/$2.png"
}

# With SCREENSHOTS set, saves a picture of the screen where a window and its
# frame lie, with whatever lies over it.
screenshot_area() {
    [[ -n ${SCREENSHOTS:-} ]] || return 0
    sleep 0.3
    local x y w h left right top bottom
    read -r x y w h < <(client_geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage \
        "$SCREENSHOTS/$2.png"
}

# Opens the dial-up window's context menu over its background and chooses the
# entry that many steps down.
choose_menu_entry() {
    click_at_button "$MAIN" 300 140 3
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    sleep 0.2
}

click_at_button() {
    local x y w h
    read -r x y w h < <(client_geometry "$1")
    xdotool mousemove "$((x + $2))" "$((y + $3))" click "$4"
    sleep 0.3
}
