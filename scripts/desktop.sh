# Shared by the end-to-end tests and the screenshot of scripts/run.sh: a
# private X display (no network listener) with a window manager,
# the program under test, and a few checks as a user would make them.
# Source it; it defines start_desktop, start_program and the helpers.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

start_desktop() {
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [[ -s $fdfile ]] && break; sleep 0.05; done
    export DISPLAY=:$(head -n1 "$fdfile")
    rm -f "$fdfile"
    # openbox runs its start-up command once it manages windows.
    local ready
    ready=$(mktemp -u)
    openbox --startup "touch $ready" >/dev/null 2>&1 &
    WM_PID=$!
    for _ in $(seq 200); do [[ -e $ready ]] && break; sleep 0.05; done
    [[ -e $ready ]] || fail "the window manager did not start"
    rm -f "$ready"
    trap stop_desktop EXIT
}

stop_desktop() {
    [[ -n ${PROGRAM_PID:-} ]] && kill "$PROGRAM_PID" 2>/dev/null || true
    kill "$WM_PID" "$XVFB_PID" 2>/dev/null || true
}

# Starts the program and waits for its main window; sets PROGRAM_PID and MAIN.
start_program() {
    "$1" &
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

# Waits for the program to end; sets EXIT_STATUS.
wait_exit() {
    for _ in $(seq 200); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program did not end"
    EXIT_STATUS=0
    wait "$PROGRAM_PID" || EXIT_STATUS=$?
    PROGRAM_PID=
}
