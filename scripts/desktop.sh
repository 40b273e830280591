# Shared by the end-to-end tests and the screenshot of scripts/run.sh: a
# private X display (no network listener) with a window manager,
# the program under test, and a few checks as a user would make them.
# Source it; it defines start_desktop, start_program and the helpers, and
# leaves the shell's options to the caller (the tests set -euo pipefail).
# The waits below last a few seconds; a program run under a slow tool (such
# as valgrind) gets PATIENCE times as long.
PATIENCE=${PATIENCE:-1}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Commands run when the script exits, the last one given first. The
# displays below register their own stop here, so a script adds its
# clean-up with on_exit rather than replacing the EXIT trap; an EXIT trap
# the script set before becomes the first of them. A command that fails
# makes a passing script fail.
EXIT_HOOKS=()
on_exit() {
    local earlier
    if [[ ${#EXIT_HOOKS[@]} == 0 ]]; then
        earlier=$(trap -p EXIT)
        if [[ -n $earlier ]]; then
            eval "earlier=($earlier)"   # trap -- 'COMMAND' EXIT
            EXIT_HOOKS+=("${earlier[2]}")
        fi
    fi
    EXIT_HOOKS+=("$1")
    trap run_exit_hooks EXIT
}

run_exit_hooks() {
    local status=$? i
    trap - EXIT
    for ((i = ${#EXIT_HOOKS[@]} - 1; i >= 0; i--)); do
        eval "${EXIT_HOOKS[i]}" || { ((status)) || status=1; }
    done
    exit "$status"
}

# Where the buttons the tests press lie, in client coordinates of their
# windows (the middle of each button).
GO_ONLINE=(260 204)          # "Зайти к провайдеру!" of the dial-up window
ADSL=(149 204)               # "ADSL связь" of the dial-up window
SWITCH_OFF=(52 204)          # "Выключить" of the dial-up window
DIALUP_BACKGROUND=(300 140)  # a spot of the dial-up window with no component, nor 10 px to its right
PROGRESS_CANCEL=(101 84)     # "Отмена" of either progress window
ERROR_OK=(125 108)           # "ОК" of the switch-off error
PICTURE_MIDDLE=(200 300)     # the middle of the picture window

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

# A Wayland session as GNOME and KDE Plasma log into: their compositor,
# headless on a virtual 1024x768 output, with the X display it offers
# through Xwayland. The checks, and the program started after this, get the
# session's environment as the desktop hands it to the programs it starts:
# XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY and XAUTHORITY as the compositor
# sets them, and no platform named. SESSION_SCALE sets the output's scale
# (1 when unset): KWin's at its start; GNOME's output is made that many
# times larger and then given the scale through its display configuration
# (mutter_display.py). SESSION_X11_DRAWS_SCALED=1 lets X11 programs draw at
# the output's full resolution, with the matching Xft.dpi, as GNOME's
# settings daemon sets it and as KWin's "apply scaling themselves" does,
# rather than be scaled up; PROGRAM_SCALE is then the scale.
start_wayland_session() {
    chmod 700 "$XDG_RUNTIME_DIR"
    local scale=${SESSION_SCALE:-1}
    if [[ ${SESSION_X11_DRAWS_SCALED:-0} == 1 ]]; then
        mkdir -p "$XDG_RUNTIME_DIR/.config"
        printf '[Xwayland]\nScale=%s\n' "$scale" >"$XDG_RUNTIME_DIR/.config/kwinrc"
    fi
    WM_LOG=$XDG_RUNTIME_DIR/wm.log
    local session=$XDG_RUNTIME_DIR/session-environment compositor desktop
    # The compositor starts this once its X display is up; it stays until
    # stop_desktop, as a session's programs do.
    local reporter="echo \$\$ >$session.pid && env >$session.part && mv $session.part $session && exec sleep 100000"
    case $WM in
        gnome-wayland)
            desktop=GNOME
            compositor=(mutter --wayland --headless --virtual-monitor $((1024 * scale))x$((768 * scale))
                        --wayland-display=zakhod-session
                        -- sh -c "$reporter") ;;
        kde-wayland)
            desktop=KDE
            usable_kwin_wayland
            compositor=(kwin_wayland --virtual --xwayland --width 1024 --height 768 --scale "$scale" --socket zakhod-session
                        --no-lockscreen --no-global-shortcuts --no-kactivities "sh -c '$reporter'") ;;
    esac
    command -v "${compositor[0]}" >/dev/null || fail "${compositor[0]} is not installed (scripts/setup.sh --tests installs it)"
    start_session_bus
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY HOME="$XDG_RUNTIME_DIR" \
        DBUS_SESSION_BUS_ADDRESS="$SESSION_BUS" "${compositor[@]}" >"$WM_LOG" 2>&1 &
    WM_PID=$!
    for _ in $(seq $((400 * PATIENCE))); do
        [[ -s $session ]] && break
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.05
    done
    [[ -s $session ]] || fail "$WM did not start its session: $(tail -n 5 "$WM_LOG")"
    unset QT_QPA_PLATFORM XAUTHORITY
    local name value
    for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY; do
        value=$(sed -n "s/^$name=//p" "$session")
        [[ -n $value ]] && export "$name=$value"
    done
    [[ -n ${DISPLAY:-} && -n ${WAYLAND_DISPLAY:-} ]] || fail "$WM set no X display beside its Wayland display"
    export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=$desktop XDG_SESSION_DESKTOP=${desktop,,}
    for _ in $(seq 400); do
        wm_name >/dev/null && break
        sleep 0.05
    done
    wm_name >/dev/null || fail "$WM manages no X windows: $(tail -n 5 "$WM_LOG")"
    if [[ $WM == gnome-wayland ]] && ((scale != 1)); then
        DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/mutter_display.py" \
            scale "$scale" >/dev/null || fail "GNOME's output did not take the scale $scale"
    fi
    if [[ ${SESSION_X11_DRAWS_SCALED:-0} == 1 ]]; then
        echo "Xft.dpi: $((96 * scale))" | xrdb -merge || fail "xrdb could not set Xft.dpi"
        PROGRAM_SCALE=$scale
    fi
    if [[ $WM == kde-wayland ]]; then
        # KWin takes the pointer on the frames it draws from its own seat
        # only: the X server's test input reaches the windows' insides.
        FRAMES_TAKE_INPUT=0
    elif ((scale != 1)); then
        # FIXME: once GNOME's headless output has been given a scale, its
        # remote desktop pointer no longer moves at all (mutter 43: the X
        # display never sees it, over a window or not), so the pointer is
        # the X server's test input there too, and the frames' clicks are
        # left out as in KDE's session.
        FRAMES_TAKE_INPUT=0
    else
        # GNOME's compositor takes a remote desktop's pointer as its own.
        coproc REMOTE_POINTER { DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS /usr/bin/python3 \
            "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/remote_pointer.py" 2>>"$WM_LOG"; }
        local answer=
        read -r -t $((10 * PATIENCE)) answer <&"${REMOTE_POINTER[0]}" || true
        [[ $answer == ready ]] || fail "no remote desktop pointer on $WM: $(tail -n 3 "$WM_LOG")"
    fi
}

# Whether the frames the window manager draws take the tests' pointer.
FRAMES_TAKE_INPUT=1

# How many of the X display's pixels the program draws for one of its own
# (its windows' units, in which the tests give their places): the session's
# scale where X11 programs draw at it.
PROGRAM_SCALE=1

# The size of the X screen, "width height" in its pixels.
screen_geometry() {
    xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'
}

# The pointer as the tests move and press it: the X server's test input,
# or in a GNOME session the remote desktop pointer, which goes through the
# compositor as a user's does.
remote_pointer() {
    local answer=
    echo "$1" >&"${REMOTE_POINTER[1]}"
    read -r -t $((10 * PATIENCE)) answer <&"${REMOTE_POINTER[0]}" || true
    [[ $answer == ok ]] || fail "the compositor's pointer did not take '$1'"
}
pointer_to() {
    if [[ -n ${REMOTE_POINTER_PID:-} ]]; then
        remote_pointer "to $1 $2"
        # The compositor moves the pointer after it has answered; a press
        # sent before the X display sees it there would land where it was.
        # While the compositor drags a window, the X display is not told.
        [[ ${3:-} == --dragging ]] && return 0
        retry pointer_at "$1" "$2" || fail "the pointer did not reach $1,$2: $(xdotool getmouselocation)"
    else
        xdotool mousemove "$1" "$2"
    fi
}
pointer_at() { [[ $(xdotool getmouselocation) == "x:$1 y:$2 "* ]]; }
pointer_press() {
    if [[ -n ${REMOTE_POINTER_PID:-} ]]; then remote_pointer "press ${1:-1}"; else xdotool mousedown "${1:-1}"; fi
}
pointer_release() {
    if [[ -n ${REMOTE_POINTER_PID:-} ]]; then remote_pointer "release ${1:-1}"; else xdotool mouseup "${1:-1}"; fi
}
pointer_click() {
    if [[ -n ${REMOTE_POINTER_PID:-} ]]; then pointer_press "$@"; pointer_release "$@"; else xdotool click "${1:-1}"; fi
}

# Debian installs kwin_wayland with a file capability (cap_sys_resource)
# that some machines, containers among them, refuse to execute. There, and
# only there, the capability is taken off, and the test says so.
usable_kwin_wayland() {
    local kwin
    kwin=$(command -v kwin_wayland) || fail "kwin_wayland is not installed (scripts/setup.sh --tests installs it)"
    kwin=$(readlink -f "$kwin")
    "$kwin" --version >/dev/null 2>&1 && return 0
    local capability
    capability=$(getcap "$kwin" 2>/dev/null) || true
    [[ -n $capability ]] || fail "kwin_wayland does not run: $("$kwin" --version 2>&1 | tail -n 1)"
    [[ $(id -u) == 0 ]] || fail "kwin_wayland does not run here with its file capability ($capability), and only root can take it off"
    echo "NOTE: this machine refuses to execute kwin_wayland with its file capability ($capability); taking it off with setcap -r $kwin"
    setcap -r "$kwin" || fail "setcap -r $kwin failed"
    "$kwin" --version >/dev/null 2>&1 || fail "kwin_wayland does not run even without its file capability"
}

# The name the running window manager gives itself.
wm_name() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p')
    [[ -n $check ]] || return 1
    xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = "\(.*\)"/\1/p' | grep .
}

# Asks a child process of the script to end, and ends it should it not have
# within five seconds (a compositor that hangs on its way out, say).
stop_child() {
    kill "$1" 2>/dev/null || return 0
    ( sleep 5; kill -9 "$1" 2>/dev/null ) &
    local watchdog=$!
    wait "$1" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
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

# Starts the program (the command given, which execs it) and waits for its
# main window; sets PROGRAM_PID and MAIN.
start_program() {
    # What it says on standard error still reaches the test's output, and
    # PROGRAM_ERRORS for the checks that read it.
    PROGRAM_ERRORS=$XDG_RUNTIME_DIR/program-errors
    "$@" 2> >(tee -a "$PROGRAM_ERRORS" >&2) &
    PROGRAM_PID=$!
    MAIN=$(timeout $((20 * PATIENCE)) xdotool search --sync --onlyvisible --pid "$PROGRAM_PID" --name 'Заход к провайдеру' | head -n1) \
        || fail "the dial-up window did not appear"
}

# The program's windows that are mapped, one "title|x|y|w|h" line each.
mapped_windows() {
    local id geometry name
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
        # A window that goes while it is being looked at is left out.
        geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        eval "$geometry"
        echo "$name|$X|$Y|$WIDTH|$HEIGHT"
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

# Clicks at client coordinates of a window, as the pointer would, with the
# left button or the one given: click_at WINDOW X Y [BUTTON]. The place is
# in the program's units, PROGRAM_SCALE screen pixels each. It does not
# wait: the caller waits for what the click should do.
click_at() {
    local x y w h
    read -r x y w h < <(client_geometry "$1")
    pointer_to "$((x + $2 * PROGRAM_SCALE))" "$((y + $3 * PROGRAM_SCALE))"
    pointer_click "${4:-1}"
}

# Number of dark pixels in a rectangle of a window's client area.
dark_pixels() {
    import -window "$1" png:- | convert png:- -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 50% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# Number of dark pixels in the first or the second status line of the
# dial-up window: status_dark 1|2.
status_dark() {
    dark_pixels "$MAIN" 16 $((232 + 16 * ($1 - 1))) 290 13
}

# Whether the window has the keyboard, as the window manager reports it.
is_active() {
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]
}

# Whether the X input focus is in the window.
has_focus() {
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]
}

# Waits until the window has the keyboard.
wait_active() {
    retry is_active "$1" || fail "window $1 did not become active"
}

# Presses a key as a user would, once the window has the keyboard. It does
# not wait: the caller waits for what the key should do.
press_key() {
    wait_active "$1"
    xdotool key "$2"
}

# Microseconds since the epoch.
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# Runs a check until it holds, for up to five seconds (times PATIENCE);
# fails (returns 1) if it never does.
# start_window_watcher WATCHER starts the window watcher (watch_moves) on the
# display: every place each window stands in from the moment it is on
# screen, as the X server reports it, is written to MOVES, one line a move.
start_window_watcher() {
    MOVES=$XDG_RUNTIME_DIR/moves
    MARKS=0
    "$1" >"$MOVES" &
    WATCHER_PID=$!
    on_exit 'kill "$WATCHER_PID" 2>/dev/null || true'
    retry grep -qx ready "$MOVES" || fail "the window watcher did not start"
}

# Waits until the watcher has taken in everything the X server reported so
# far; sets WATCHED to the number of its lines by then.
catch_up_watcher() {
    MARKS=$((MARKS + 1))
    xprop -root -f WATCH_MARK 32c -set WATCH_MARK "$MARKS"
    retry grep -qx "mark $MARKS" "$MOVES" || fail "the window watcher did not catch up"
    WATCHED=$(grep -c . "$MOVES")
}

retry() {
    local deadline=$(( $(now_us) + 5000000 * PATIENCE ))
    until "$@"; do
        (( $(now_us) < deadline )) || return 1
        sleep 0.05
    done
}

# Runs a check over and over for SECONDS seconds (times PATIENCE) and fails
# at the first moment it does not hold, saying what broke and when:
# holds_for SECONDS WHAT COMMAND... It is for what must not happen; a check
# made once after a pause would pass while the program is on its way to it.
# A check may set SEEN to what it saw instead.
holds_for() {
    local what=$2 started limit now
    limit=$(awk -v s="$1" -v p="$PATIENCE" 'BEGIN { printf "%d", s * p * 1000000 }')
    shift 2
    started=$(now_us)
    while :; do
        SEEN=
        now=$(now_us)
        "$@" || fail "$what: no longer so after $(( (now - started) / 1000 )) ms${SEEN:+: $SEEN}"
        (( now - started < limit )) || return 0
        sleep 0.05
    done
}

# Whether the program is still running (a process that has ended but not
# yet been reaped counts as ended).
program_running() {
    kill -0 "$PROGRAM_PID" 2>/dev/null && [[ $(ps -o stat= -p "$PROGRAM_PID") != Z* ]] && return 0
    SEEN="the program ended"
    return 1
}

# Whether the program's mapped windows, from bottom to top, have these
# titles: stacked_as TITLE... Sets SEEN to the titles when they differ.
stacked_as() {
    local seen wanted
    seen=$(stacking_titles | paste -sd'|')
    wanted=$(printf '%s\n' "$@" | paste -sd'|')
    [[ $seen == "$wanted" ]] && return 0
    program_running && SEEN="the windows are $seen"
    return 1
}

# Whether the program is running with exactly this many windows mapped.
mapped_count_is() {
    local seen
    seen=$(mapped_windows)
    program_running || return 1
    [[ $(grep -c . <<<"$seen") == "$1" ]] && return 0
    SEEN="mapped: $(tr '\n' ' ' <<<"$seen")"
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
    pointer_to "$((x + w + right - 12))" "$((y - top / 2))"
    pointer_click 1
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
    # A sanitizer's report on the way out is a fault even where its status
    # is 1 (the sanitizer build gives its reports a status of their own).
    [[ -n ${PROGRAM_ERRORS:-} ]] && holds_for 0.3 "display lost: no sanitizer report" no_sanitizer_report
    return 0
}

# Whether the program's standard error so far holds no sanitizer report.
no_sanitizer_report() {
    local report
    report=$(grep -m3 -E 'Sanitizer|runtime error:' "$PROGRAM_ERRORS" 2>/dev/null) || return 0
    SEEN=$report
    return 1
}

# The program's mapped windows with exactly this title, one id a line.
windows_titled() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] && echo "$id"
    done
    return 0
}

# Waits until a window of the program with exactly this title is mapped; prints its id.
wait_window() {
    retry titled_window_mapped "$1" || fail "no window titled '$1'"
    echo "$FOUND"
}

# Whether a window of the program with this title is mapped; sets FOUND to
# its id (the last one listed).
titled_window_mapped() {
    FOUND=$(windows_titled "$1" | tail -n1)
    [[ -n $FOUND ]]
}

# Waits until the program has exactly this many windows mapped.
wait_mapped_count() {
    retry mapped_count_is "$1" || fail "expected $1 mapped windows; $SEEN"
}

# The program's mapped windows from bottom to top, by title.
stacking_titles() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xdotool getwindowname "$id" 2>/dev/null || true
    done
}

# The program's pop-up windows on screen (those the window manager leaves
# alone) of one sort: "menu" for menus and drop-down lists, "hint" for
# tooltips. Prints how many.
popups_shown() {
    local id n=0 hint
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        hint=menu
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && hint=hint
        [[ $hint == "$1" ]] && n=$((n + 1))
    done
    echo "$n"
}

# Whether exactly this many pop-ups of the sort are shown: shown SORT COUNT.
shown() {
    local n
    n=$(popups_shown "$1")
    [[ $n == "$2" ]] && return 0
    SEEN="$n of sort $1 shown"
    return 1
}

# Opens a window's context menu with a right-click at client coordinates and
# chooses the entry that many steps down: choose_from_menu WINDOW X Y STEPS.
# The keys wait for the menu; it returns once the menu has gone. Two
# right-clicks at one spot within the desktop's double-click time make a
# double click, which opens no menu, and a quick program lets a test come
# back that soon: every other menu is opened 10 pixels to the right.
MENU_SHIFT=0
choose_from_menu() {
    local x=$(( $2 + MENU_SHIFT ))
    MENU_SHIFT=$(( 10 - MENU_SHIFT ))
    click_at "$1" "$x" "$3" 3
    retry shown menu 1 || fail "no menu after a right-click on window $1 at $x,$3"
    for _ in $(seq "$4"); do xdotool key Down; done
    xdotool key Return
    retry shown menu 0 || fail "the menu of window $1 stayed open after choosing an entry"
}

# Chooses the entry that many steps down the dial-up window's context menu,
# opened over its background.
choose_menu_entry() {
    choose_from_menu "$MAIN" "${DIALUP_BACKGROUND[@]}" "$1"
}

# Whether a window has been drawn: a window not yet drawn is all one colour.
drawn() {
    (( $(import -window "$1" -format '%k' info: 2>/dev/null || echo 0) > 1 ))
}

# Waits until the program has drawn a window.
wait_drawn() {
    retry drawn "$1" || fail "window $1 was not drawn"
}

# With SCREENSHOTS set to a folder, saves a picture of a window with its
# frame.
screenshot() {
    [[ -n ${SCREENSHOTS:-} ]] || return 0
    wait_drawn "$1"
    import -window "$1" -frame "$SCREENSHOTS/$2.png"
}

# With SCREENSHOTS set, saves a picture of the screen where a window and its
# frame lie, with whatever lies over it.
screenshot_area() {
    [[ -n ${SCREENSHOTS:-} ]] || return 0
    wait_drawn "$1"
    local x y w h left right top bottom
    read -r x y w h < <(client_geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage \
        "$SCREENSHOTS/$2.png"
}
