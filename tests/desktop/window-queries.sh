# What the tests ask of the program's windows on the X display: which are
# mapped, where, in what order and with the keyboard, and the waits for
# them; and the window watcher, which records every place a window stands in.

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

# Whether the program is running with exactly this many windows mapped.
mapped_count_is() {
    local seen
    seen=$(mapped_windows)
    program_running || return 1
    [[ $(grep -c . <<<"$seen") == "$1" ]] && return 0
    SEEN="mapped: $(tr '\n' ' ' <<<"$seen")"
    return 1
}

# The program's mapped windows from bottom to top, by title.
stacking_titles() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xdotool getwindowname "$id" 2>/dev/null || true
    done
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
