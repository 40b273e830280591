# The program under one window manager (the first argument: openbox,
# mutter, metacity, kwin_x11, xfwm4 or icewm, or the Wayland sessions
# gnome-wayland and kde-wayland with their Xwayland): every window of the
# line fault centred on the screen by its frame as that window manager draws
# it at the first showing and where the user left it after that, no window
# moving once it is on screen but for the user's drag, the window beneath
# taking no click and no close, the chain going at one "Отмена", the task
# bar naming the program, and the close box, the task bar's close command
# and "ОК" of the switch-off error ending the program with status 0.
# Usage: window-manager.sh WM ZAKHOD WATCH_MOVES
set -euo pipefail
WM=${1:?window manager}
program=${2:?program}
watcher=${3:?watch_moves}
source "$(dirname "$0")/../desktop/all.sh"
start_desktop
passes=0
ok() { echo "ok: $*"; passes=$((passes + 1)); }

# The checks below read the watcher's lines (window-queries.sh) from MOVES_FROM on.
start_window_watcher "$watcher"
MOVES_FROM=1

# Whether no window has moved since it was shown, in the watcher's lines
# from MOVES_FROM on; sets SEEN to the moves.
nothing_moved() {
    local moves
    moves=$(tail -n +"$MOVES_FROM" "$MOVES" | grep '^moved ') || return 0
    SEEN="under $WM: $moves"
    return 1
}

# Fails if any window has moved since it was shown, up to now.
assert_nothing_moved() {
    catch_up_watcher
    nothing_moved || fail "a window moved while on screen, $SEEN"
}

start_program "$program"

# Whether the outer rectangle (client area and frame) of a window lies in
# the middle of the screen; sets SEEN to where it lies. At a scale above 1
# the program places a window by its own units, so the rectangle stands
# as near the middle as they allow: within half a unit of it.
read -r SCREEN_W SCREEN_H < <(screen_geometry)
centred() {
    local id=$1 x y w h left right top bottom
    read -r x y w h < <(client_geometry "$id")
    read -r left right top bottom < <(frame_extents "$id")
    [[ -n $bottom ]] || { SEEN="the window manager reports no frame"; return 1; }
    local outer_x=$((x - left)) outer_y=$((y - top))
    local want_x=$(( (SCREEN_W - (w + left + right)) / 2 )) want_y=$(( (SCREEN_H - (h + top + bottom)) / 2 ))
    SEEN="outer rectangle at $outer_x,$outer_y (frame $left $right $top $bottom); centred is $want_x,$want_y"
    ((PROGRAM_SCALE == 1)) && { [[ "$outer_x $outer_y" == "$want_x $want_y" ]]; return; }
    # Twice the distance from the exact middle, in pixels, against a unit.
    local off_x=$((2 * outer_x - (SCREEN_W - (w + left + right)))) off_y=$((2 * outer_y - (SCREEN_H - (h + top + bottom))))
    SEEN+=" to within half of the program's unit of $PROGRAM_SCALE pixels"
    ((${off_x#-} <= PROGRAM_SCALE && ${off_y#-} <= PROGRAM_SCALE))
}

# A window just shown must stay where it appeared, and be centred there.
assert_centred() {
    holds_for 0.5 "$2 stays where it appeared" nothing_moved
    centred "$1" || fail "$2: $SEEN"
    echo "  $2: $SEEN"
}

echo "window manager: $(wm_name)"
if [[ $WM == *-wayland ]]; then
    echo "session: XDG_SESSION_TYPE=$XDG_SESSION_TYPE WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY, no platform named"
    ok "the program, started as the session starts it, shows its window on the session's X display"
fi
echo "screen: ${SCREEN_W}x${SCREEN_H}, the program's scale $PROGRAM_SCALE"
# The dial-up window is 325x295 of the program's units, drawn at its scale.
read -r _ _ w h < <(client_geometry "$MAIN")
[[ "$w $h" == "$((325 * PROGRAM_SCALE)) $((295 * PROGRAM_SCALE))" ]] \
    || fail "the dial-up window is ${w}x${h}, not 325x295 at scale $PROGRAM_SCALE"
assert_centred "$MAIN" "dial-up window"
ok "the dial-up window, ${w}x${h}, is centred"

# The task bar names the program by the window's icon name, the
# application title, and finds its entry by the window's class.
[[ $(xprop -id "$MAIN" -notype _NET_WM_ICON_NAME) == '_NET_WM_ICON_NAME = "Заход к провайдеру в сети"' ]] \
    || fail "task-bar title: $(xprop -id "$MAIN" -notype _NET_WM_ICON_NAME)"
[[ $(xprop -id "$MAIN" -notype WM_CLASS) == 'WM_CLASS = "zakhod", "zakhod"' ]] || fail "$(xprop -id "$MAIN" WM_CLASS)"
ok "the task bar names the program 'Заход к провайдеру в сети', class zakhod"

click_at "$MAIN" "${GO_ONLINE[@]}"
fatal=$(wait_window "Fatal Error!")
assert_centred "$fatal" "Fatal Error!"
first_place=$(client_geometry "$fatal")

# The dial-up window beneath takes nothing: neither a click on its title bar
# nor one on "Зайти к провайдеру!" brings it up or opens anything, and
# neither its close box nor the task bar's close command ends the program.
# Each is watched for a while; the pauses also keep the window manager from
# taking two clicks for a double click.
read -r x y w h < <(client_geometry "$MAIN")
read -r left right top bottom < <(frame_extents "$MAIN")
beneath_fatal() { stacked_as "Заход к провайдеру в сети..." "Fatal Error!" && program_running; }
if ((FRAMES_TAKE_INPUT)); then
    pointer_to "$((x + 60))" "$((y - top / 2))"
    pointer_click 1
    holds_for 0.6 "a click on the title bar of the window beneath changes nothing" beneath_fatal
fi
click_at "$MAIN" "${GO_ONLINE[@]}"
holds_for 0.6 "a click on Зайти к провайдеру! of the window beneath changes nothing" beneath_fatal
if ((FRAMES_TAKE_INPUT)); then
    click_close_box "$MAIN"
    holds_for 1 "the close box of the disabled dial-up window changes nothing" beneath_fatal
fi
wmctrl -i -c "$MAIN"   # the close command of the task-bar entry
holds_for 1 "the task-bar close of the disabled dial-up window changes nothing" beneath_fatal
retry is_active "$fatal" || fail "Fatal Error! is not the active window after the clicks on the window beneath"
ok "the window beneath takes no click and no close"
((FRAMES_TAKE_INPUT)) || echo "skipped: the title bar and the close box of the window beneath, and the drag below ($WM takes no test input on its frames)"

dragged=
if ((FRAMES_TAKE_INPUT)); then
    # The user drags "Fatal Error!" by its title bar; it comes back there. Only
    # it moves meanwhile.
    assert_nothing_moved
    MOVES_FROM=$((WATCHED + 1))
    read -r x y w h < <(client_geometry "$fatal")
    read -r left right top bottom < <(frame_extents "$fatal")
    grab_x=$((x + 60)) grab_y=$((y - top / 2))
    pointer_to "$grab_x" "$grab_y"
    pointer_press 1
    for step in 1 2 3 4 5; do pointer_to "$((grab_x - 20 * step))" "$((grab_y - 16 * step))" --dragging; sleep 0.05; done
    pointer_release 1
    moved() { dragged=$(client_geometry "$fatal"); [[ $dragged != "$x $y $w $h" ]]; }
    retry moved || fail "Fatal Error! did not move when dragged"
    # Where it was left is where it stays, once the window manager is done.
    settled() { local before=$dragged; sleep 0.2; moved && [[ $dragged == "$before" ]]; }
    retry settled || fail "Fatal Error! did not come to rest after the drag: $dragged"
    # The watcher saw the drag, as it would any other move.
    catch_up_watcher
    during=$(sed -n "${MOVES_FROM},${WATCHED}p" "$MOVES" | grep '^moved ' || true)
    grep -q "^moved $(printf '0x%x' "$fatal") " <<<"$during" || fail "the window watcher did not see Fatal Error! dragged"
    others=$(grep -v "^moved $(printf '0x%x' "$fatal") " <<<"$during") \
        && fail "under $WM, a window moved while Fatal Error! was dragged: $others"
    MOVES_FROM=$((WATCHED + 1))
fi

press_key "$fatal" Return   # "Переустановить" has the focus
first=$(wait_window "Переустановка Windows")
assert_centred "$first" "Переустановка Windows"
press_key "$first" Return   # "Отмена"
warning=$(wait_window "Error!")
assert_centred "$warning" "Error!"
press_key "$warning" Return   # "Продолжить"
wait_mapped_count 5
mapfile -t progress < <(windows_titled "Переустановка Windows")
[[ ${#progress[@]} == 2 ]] || fail "expected two progress windows, found ${#progress[@]}"
for id in "${progress[@]}"; do assert_centred "$id" "Переустановка Windows"; done
[[ "$(stacking_titles | tr '\n' '|')" == "Заход к провайдеру в сети...|Fatal Error!|Переустановка Windows|Error!|Переустановка Windows|" ]] \
    || fail "stacking: $(stacking_titles | tr '\n' '|')"
assert_nothing_moved
ok "every window of the chain is centred, each over the one that opened it, and stays there"

# The top one has the keyboard. (xfwm4 leaves _NET_ACTIVE_WINDOW empty
# here while it draws that window as the focused one, so the X focus is
# asked.)
top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/.*, //')
[[ $((top)) == "${progress[0]}" || $((top)) == "${progress[1]}" ]] || fail "the top window is not a progress window"
retry has_focus "$((top))" || fail "the top progress window does not have the keyboard"
click_at "$((top))" "${PROGRESS_CANCEL[@]}"
wait_mapped_count 1
ok "one Отмена removes the four windows"

click_at "$MAIN" "${GO_ONLINE[@]}"
fatal=$(wait_window "Fatal Error!")
left_at=${dragged:-$first_place}
[[ $(client_geometry "$fatal") == "$left_at" ]] \
    || fail "Fatal Error! came back at $(client_geometry "$fatal"), not where it was left: $left_at"
press_key "$fatal" Return
press_key "$(wait_window "Переустановка Windows")" Return
press_key "$(wait_window "Error!")" Return
wait_mapped_count 5
top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/.*, //')
retry has_focus "$((top))" || fail "the top progress window does not have the keyboard"
click_at "$((top))" "${PROGRESS_CANCEL[@]}"
wait_mapped_count 1
assert_nothing_moved
ok "Fatal Error!${dragged:+, dragged away,} comes back where it was left"

if ((FRAMES_TAKE_INPUT)); then
    click_close_box "$MAIN"
    wait_exit
    [[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
    ok "the close box of the dial-up window ends the program with status 0"
else
    # What the close box asks for, the window manager's close request.
    wmctrl -i -c "$MAIN"
    wait_exit
    [[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS after the close request"
    ok "the window manager's close request (what its close box sends) ends the program with status 0"
fi

start_program "$program"
wmctrl -i -c "$MAIN"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS after the task-bar close"
ok "the task-bar close ends the program with status 0"

start_program "$program"
click_at "$MAIN" "${SWITCH_OFF[@]}"
switch_off=$(wait_window "Error!")
assert_centred "$switch_off" "Error! of Выключить"
click_at "$switch_off" "${ERROR_OK[@]}"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS after ОК"
ok "ОК of the switch-off error ends the program with status 0"
assert_nothing_moved
ok "no window moved while on screen but for the drag"

if [[ $WM == *-wayland ]]; then
    # A platform the user names is taken as named, and an X display that
    # does not answer leaves native Wayland: the program's window is then a
    # toplevel of the compositor's, and none of its windows is on the X
    # display.
    dead=90
    while [[ -e /tmp/.X11-unix/X$dead || -e /tmp/.X$dead-lock ]]; do dead=$((dead + 1)); done
    for how in "env QT_QPA_PLATFORM=wayland" "-platform wayland" "env DISPLAY=:$dead"; do
        protocol=$XDG_RUNTIME_DIR/protocol
        if [[ $how == -platform* ]]; then
            WAYLAND_DEBUG=client "$program" $how 2>"$protocol" &
        else
            $how WAYLAND_DEBUG=client "$program" 2>"$protocol" &
        fi
        native=$!
        toplevel() { grep -q 'xdg_toplevel@[0-9]*\.set_app_id("zakhod")' "$protocol"; }
        retry toplevel || fail "$how: no window on the Wayland compositor: $(grep -v '^\[' "$protocol" | tail -n 3)"
        [[ -z $(xdotool search --pid "$native" 2>/dev/null) ]] || fail "$how: a window on the X display"
        kill "$native"
        wait "$native" || true
    done
    ok "-platform wayland, QT_QPA_PLATFORM=wayland and an X display that does not answer each give native Wayland"
fi
echo "$passes passed, 0 failed$( ((FRAMES_TAKE_INPUT)) || echo ", the frames' input skipped")"
