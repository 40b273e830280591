# The program's windows on several monitors and on a screen that changes,
# under one window manager, with the X server's own monitors as xrandr sets
# them; each window is judged by its outer rectangle (client area and the
# frame the window manager reports).
#
# monitors.sh split WM ZAKHOD WATCH_MOVES: one X screen split into two
# monitors of different sizes, 1920x1080 at 0,0 and 1280x1024 at 1920,0,
# first with the left one primary, then with the right one. The dial-up
# window opens centred on the primary monitor; dragged so that most of it
# lies on the other one, every window of the line fault opens centred on
# that one, and comes back there. When that monitor goes (xrandr
# --delmonitor), the dial-up window moves whole onto the one left, as little
# as it can, and each window of the chain, hidden meanwhile, comes back
# whole onto that one; with every window whole, the monitor's coming back
# and going again move nothing.
#
# monitors.sh resize WM ZAKHOD WATCH_MOVES: a 1920x1080 screen made
# 1024x768 and then 800x600 while the chain is open, as when a laptop
# leaves its dock: each window no longer whole on the screen moves onto it,
# as little as it can, a window still whole does not move, a window hidden
# meanwhile comes back whole, a window opened after the change is centred on
# the new size, and making the screen large again moves nothing.
set -euo pipefail
mode=${1:?split or resize}
WM=${2:?window manager}
program=${3:?program}
watcher=${4:?watch_moves}
source "$(dirname "$0")/../desktop/all.sh"
case $mode in
    split) SCREEN_SIZE=3200x1080 ;;
    resize) SCREEN_SIZE=1920x1080 ;;
    *) fail "unknown mode $mode" ;;
esac
start_desktop
command -v xrandr >/dev/null || fail "xrandr is not installed (scripts/setup.sh --tests installs it)"
passes=0
ok() { echo "ok: $*"; passes=$((passes + 1)); }

start_window_watcher "$watcher"
MOVES_FROM=1
# The checks below look at what the watcher reports from now on.
watch_from_now() {
    catch_up_watcher
    MOVES_FROM=$((WATCHED + 1))
}
# Whether the watcher has seen no window move since MOVES_FROM; sets SEEN.
nothing_moved() {
    local moves
    moves=$(tail -n +"$MOVES_FROM" "$MOVES" | grep '^moved ') || return 0
    SEEN="under $WM: $moves"
    return 1
}
# Whether the watcher has seen this window move since MOVES_FROM; sets SEEN.
stayed() {
    tail -n +"$MOVES_FROM" "$MOVES" | grep -q "^moved $(printf '0x%x' "$1") " || return 0
    SEEN="under $WM: $(tail -n +"$MOVES_FROM" "$MOVES" | grep "^moved $(printf '0x%x' "$1") ")"
    return 1
}

# The outer rectangle of a window, "x y w h".
outer_rect() {
    local x y w h left right top bottom
    read -r x y w h < <(client_geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    [[ -n $bottom ]] || { echo "no frame"; return 0; }
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# The outer rectangle "x y w h" of a window of outer size W H centred on
# the monitor "mx my mw mh": centred_on MX MY MW MH W H.
centred_on() {
    echo "$(($1 + ($3 - $5) / 2)) $(($2 + ($4 - $6) / 2)) $5 $6"
}

# Where the outer rectangle "x y w h" stands once moved whole onto the
# monitor "mx my mw mh" by the least it can: fitted_onto X Y W H MX MY MW MH.
fitted_onto() {
    local x=$1 y=$2
    ((x + $3 > $5 + $7)) && x=$(($5 + $7 - $3))
    ((x < $5)) && x=$5
    ((y + $4 > $6 + $8)) && y=$(($6 + $8 - $4))
    ((y < $6)) && y=$6
    echo "$x $y $3 $4"
}

# Whether the window's outer rectangle is this "x y w h"; sets SEEN.
outer_is() {
    local seen
    seen=$(outer_rect "$1")
    [[ $seen == "$2" ]] && return 0
    SEEN="outer rectangle $seen, not $2"
    return 1
}

# Waits until a window is shown, and checks that it stays where it appeared
# and that its outer rectangle is centred on a monitor: assert_centred_on
# WINDOW WHAT MX MY MW MH.
assert_centred_on() {
    local id=$1 what=$2 w h want
    watch_from_now
    holds_for 0.5 "$what stays where it appeared" nothing_moved
    read -r _ _ w h < <(outer_rect "$id")
    want=$(centred_on "$3" "$4" "$5" "$6" "$w" "$h")
    outer_is "$id" "$want" || fail "$what is not centred on the monitor $3,$4 $5x$6: $SEEN"
    echo "  $what: outer rectangle $want, centred on the monitor $3,$4 $5x$6"
}

# Drags a window by its title bar with the pointer until its outer
# rectangle's corner stands at X Y: drag_to WINDOW X Y. The pointer moves in
# steps, as a hand does; the button goes up once the window manager has
# put the window where the pointer took it.
drag_to() {
    local id=$1 x y w h left right top bottom grab_x grab_y step steps=24
    read -r x y w h < <(client_geometry "$id")
    read -r left right top bottom < <(frame_extents "$id")
    grab_x=$((x + 60)) grab_y=$((y - top / 2))
    local to_x=$((grab_x + $2 - (x - left))) to_y=$((grab_y + $3 - (y - top)))
    pointer_to "$grab_x" "$grab_y"
    pointer_press 1
    for ((step = 1; step <= steps; step++)); do
        pointer_to "$((grab_x + (to_x - grab_x) * step / steps))" "$((grab_y + (to_y - grab_y) * step / steps))" --dragging
    done
    dragged() { [[ $(outer_rect "$id" | cut -d' ' -f1-2) == "$2 $3" ]]; }
    retry dragged "$@" || fail "the window did not follow the pointer to $2,$3: $(outer_rect "$id")"
    pointer_release 1
}

# The screen's size, as xrandr sets it for a monitor taken away from a dock:
# the mode is made the first time it is asked for (Xvfb offers its starting
# size alone), and the output and the screen take it in one request.
screen_size() {
    local w=$1 h=$2 mode=${1}x${2}
    if ! xrandr | grep -q "^   $mode "; then
        xrandr --newmode "$mode" 60 "$w" $((w + 8)) $((w + 16)) $((w + 24)) "$h" $((h + 3)) $((h + 6)) $((h + 9))
        xrandr --addmode screen "$mode"
    fi
    xrandr --fb "$mode" --output screen --mode "$mode"
    [[ $(xdpyinfo | sed -n 's/ *dimensions: *\([0-9x]*\) pixels.*/\1/p') == "$mode" ]] \
        || fail "the screen did not become $mode: $(xdpyinfo | grep dimensions)"
}

# The program's mapped windows with exactly this title, one id a line,
# stacked from bottom to top.
stacked_titled() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] && echo "$((id))"
    done
    return 0
}

# Opens the line fault's chain from the dial-up window up to the second
# progress window, five windows on screen; sets FATAL, FIRST, WARNING and
# SECOND to the four it opens. With a function named as the argument, it is
# called with each window and its name once the window is shown.
open_chain() {
    local each=${1:-true}
    click_at "$MAIN" "${GO_ONLINE[@]}"
    FATAL=$(wait_window "Fatal Error!")
    "$each" "$FATAL" "Fatal Error!"
    press_key "$FATAL" Return   # "Переустановить"
    FIRST=$(wait_window "Переустановка Windows")
    "$each" "$FIRST" "Переустановка Windows"
    press_key "$FIRST" Return   # "Отмена"
    WARNING=$(wait_window "Error!")
    "$each" "$WARNING" "Error!"
    press_key "$WARNING" Return   # "Продолжить"
    wait_mapped_count 5
    SECOND=$(stacked_titled "Переустановка Windows" | tail -n1)
    [[ -n $SECOND && $SECOND != "$FIRST" ]] || fail "no second progress window"
    "$each" "$SECOND" "the second Переустановка Windows"
}

# One "Отмена" takes the chain away.
close_chain() {
    retry has_focus "$SECOND" || fail "the second progress window does not have the keyboard"
    click_at "$SECOND" "${PROGRESS_CANCEL[@]}"
    wait_mapped_count 1
}

# Waits until every window given (ids, "id:what" pairs) has moved whole onto
# the monitor "mx my mw mh" the least it could from the outer rectangle it
# had in BEFORE[id]: assert_fitted MX MY MW MH ID:WHAT...
declare -A BEFORE
remember_places() {
    local id
    for id in "$@"; do BEFORE[$id]=$(outer_rect "$id"); done
}
assert_fitted() {
    local mx=$1 my=$2 mw=$3 mh=$4 pair id what want
    shift 4
    for pair in "$@"; do
        id=${pair%%:*} what=${pair#*:}
        # shellcheck disable=SC2086
        want=$(fitted_onto ${BEFORE[$id]} "$mx" "$my" "$mw" "$mh")
        retry outer_is "$id" "$want" || fail "$what was not moved onto the monitor $mx,$my ${mw}x$mh from ${BEFORE[$id]}: $SEEN"
        echo "  $what: ${BEFORE[$id]} -> $want"
    done
}

echo "window manager: $(wm_name)"

# The windows of the chain come back where they were left: BEFORE[id].
back_where_left() {
    watch_from_now
    holds_for 0.5 "$2 stays where it appeared" nothing_moved
    outer_is "$1" "${BEFORE[$1]}" || fail "$2 did not come back where it was left: $SEEN"
}

if [[ $mode == split ]]; then
    LEFT=(0 0 1920 1080) RIGHT=(1920 0 1280 1024)
    set_monitor() {
        xrandr --setmonitor "$1" "$4/$(($4 * 254 / 960))x$5/$(($5 * 254 / 960))+$2+$3" "$6" >/dev/null
    }
    for primary in left right; do
        # The monitor that carries the screen's output is the primary one;
        # the other carries none, so that it can go without the output's
        # own monitor taking its place.
        xrandr --delmonitor left >/dev/null 2>&1 || true
        xrandr --delmonitor right >/dev/null 2>&1 || true
        if [[ $primary == left ]]; then
            P=("${LEFT[@]}") O=("${RIGHT[@]}") p_name=left o_name=right
        else
            P=("${RIGHT[@]}") O=("${LEFT[@]}") p_name=right o_name=left
        fi
        set_monitor "*$p_name" "${P[@]}" screen
        set_monitor "$o_name" "${O[@]}" none
        echo "monitors, the $primary one primary: $(xrandr --listmonitors | tail -n +2 | tr -s ' ' | paste -sd';')"

        start_program "$program"
        assert_centred_on "$MAIN" "the dial-up window" "${P[@]}"
        ok "the dial-up window opens centred on the primary monitor, the $primary one"

        # The user drags it across, so that all but 60 pixels of its width
        # lie on the other monitor.
        read -r _ _ w _ < <(outer_rect "$MAIN")
        if [[ $primary == left ]]; then to_x=$((1920 - 60)); else to_x=$((1920 + 60 - w)); fi
        drag_to "$MAIN" "$to_x" 200
        echo "  the dial-up window dragged to $(outer_rect "$MAIN"), most of it on the $o_name monitor"
        centred_on_other() {
            assert_centred_on "$1" "$2" "${O[@]}"
            BEFORE[$1]=$(outer_rect "$1")
        }
        open_chain centred_on_other
        ok "every window of the chain opens centred on the monitor holding most of the dial-up window, the $o_name one"
        close_chain
        open_chain back_where_left
        close_chain
        ok "each comes back where it was left, on the $o_name monitor"

        # The other monitor goes while the chain is hidden: the dial-up
        # window, partly on it, moves whole onto the one left, as little as
        # it can; the windows of the chain come back whole on that one, as
        # near as they can to where they were left.
        remember_places "$MAIN"
        watch_from_now
        xrandr --delmonitor "$o_name"
        assert_fitted "${P[@]}" "$MAIN:the dial-up window"
        ok "when the $o_name monitor goes, the dial-up window moves whole onto the $p_name one, as little as it can"
        comes_back_fitted() {
            local want
            # shellcheck disable=SC2086
            want=$(fitted_onto ${BEFORE[$1]} "${P[@]}")
            watch_from_now
            holds_for 0.5 "$2 stays where it appeared" nothing_moved
            outer_is "$1" "$want" || fail "$2 did not come back whole on the $p_name monitor: $SEEN"
            echo "  $2: left at ${BEFORE[$1]}, comes back at $want"
        }
        open_chain comes_back_fitted
        ok "each window of the chain, hidden while the $o_name monitor went, comes back whole on the $p_name one"

        # With every window whole on the monitors, neither the other
        # monitor's coming back nor its going again moves any.
        watch_from_now
        set_monitor "$o_name" "${O[@]}" none
        holds_for 1 "nothing moves when the $o_name monitor comes back" nothing_moved
        xrandr --delmonitor "$o_name"
        holds_for 1 "nothing moves when the $o_name monitor goes with every window whole on the $p_name one" nothing_moved
        ok "a window whole on the monitors does not move when they change"
        close_chain
        set_monitor "$o_name" "${O[@]}" none
        wmctrl -i -c "$MAIN"
        wait_exit
        [[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
    done
else
    start_program "$program"
    assert_centred_on "$MAIN" "the dial-up window" 0 0 1920 1080
    click_at "$MAIN" "${GO_ONLINE[@]}"
    FATAL=$(wait_window "Fatal Error!")
    assert_centred_on "$FATAL" "Fatal Error!" 0 0 1920 1080
    # The user leaves Fatal Error! low on the right, where a smaller screen
    # does not reach.
    drag_to "$FATAL" 1500 850
    press_key "$FATAL" Return   # "Переустановить"
    FIRST=$(wait_window "Переустановка Windows")
    assert_centred_on "$FIRST" "Переустановка Windows" 0 0 1920 1080
    press_key "$FIRST" Return   # "Отмена"
    WARNING=$(wait_window "Error!")
    assert_centred_on "$WARNING" "Error!" 0 0 1920 1080
    ok "the windows open centred on the 1920x1080 screen"

    remember_places "$MAIN" "$FATAL" "$FIRST" "$WARNING"
    screen_size 1024 768
    assert_fitted 0 0 1024 768 "$MAIN:the dial-up window" "$FATAL:Fatal Error!" "$FIRST:Переустановка Windows" \
        "$WARNING:Error!"
    ok "the screen made 1024x768 with the chain open: each window moves whole onto it, as little as it can"

    press_key "$WARNING" Return   # "Продолжить"
    wait_mapped_count 5
    SECOND=$(stacked_titled "Переустановка Windows" | tail -n1)
    [[ -n $SECOND && $SECOND != "$FIRST" ]] || fail "no second progress window"
    assert_centred_on "$SECOND" "the second Переустановка Windows" 0 0 1024 768
    ok "a window opened after the change is centred on the 1024x768 screen"

    # Smaller still: the second progress window, centred on 1024x768, is
    # still whole on 800x600 and stays; the others move.
    remember_places "$MAIN" "$FATAL" "$FIRST" "$WARNING"
    watch_from_now
    screen_size 800 600
    assert_fitted 0 0 800 600 "$MAIN:the dial-up window" "$FATAL:Fatal Error!" "$FIRST:Переустановка Windows" \
        "$WARNING:Error!"
    holds_for 0.5 "the second progress window, still whole on the screen, stays" stayed "$SECOND"
    catch_up_watcher
    stayed "$SECOND" || fail "the second progress window moved: $SEEN"
    ok "the screen made 800x600: the windows no longer whole on it move onto it, the one still whole stays"

    # Зайти к провайдеру! is on screen again, and the windows come back
    # where they were left.
    remember_places "$FATAL" "$FIRST" "$WARNING" "$SECOND"
    close_chain
    open_chain back_where_left
    ok "Зайти к провайдеру! can be pressed on the 800x600 screen, and the windows come back where they were left"
    close_chain

    # Large again: nothing moves. Fatal Error!, left low on the right again
    # and hidden when the screen shrinks once more, comes back whole on it;
    # the dial-up window, whole on it, stays.
    watch_from_now
    screen_size 1920 1080
    holds_for 1 "nothing moves when the screen becomes 1920x1080 again" nothing_moved
    ok "the screen made 1920x1080 again: no window moves"
    drag_fatal_away() { [[ $2 == "Fatal Error!" ]] && drag_to "$1" 1500 850; BEFORE[$1]=$(outer_rect "$1"); }
    open_chain drag_fatal_away
    close_chain
    watch_from_now
    screen_size 1024 768
    holds_for 1 "the dial-up window, whole on the 1024x768 screen, stays" nothing_moved
    click_at "$MAIN" "${GO_ONLINE[@]}"
    FATAL=$(wait_window "Fatal Error!")
    # shellcheck disable=SC2086
    want=$(fitted_onto ${BEFORE[$FATAL]} 0 0 1024 768)
    outer_is "$FATAL" "$want" || fail "Fatal Error! did not come back whole on the 1024x768 screen: $SEEN"
    echo "  Fatal Error!: left at ${BEFORE[$FATAL]}, comes back at $want"
    ok "Fatal Error!, hidden when the screen shrank, comes back whole on it, as near as it can to where it was left"
    press_key "$FATAL" Return
    press_key "$(wait_window "Переустановка Windows")" Return
    press_key "$(wait_window "Error!")" Return
    wait_mapped_count 5
    SECOND=$(stacked_titled "Переустановка Windows" | tail -n1)
    close_chain
    wmctrl -i -c "$MAIN"
    wait_exit
    [[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
fi
echo "$passes passed, 0 failed"
