#!/usr/bin/env bash
# The program under one window manager (the first argument: openbox,
# mutter, metacity, kwin_x11, xfwm4 or icewm): every window of the line
# fault centred on the screen by its frame as that window manager draws it
# at the first showing and where the user left it after that, the window
# beneath taking no click and no close, the chain going at one "Отмена",
# and the close box and the task bar's close command ending the program.
set -euo pipefail
WM=${1:?window manager}
program=${2:?program}
source "$(dirname "$0")/../../scripts/desktop.sh"
start_desktop
start_program "$program"

# Whether the outer rectangle (client area and frame) of a window lies in
# the middle of the 1024x768 screen; sets SEEN to where it lies.
centred() {
    local id=$1 x y w h left right top bottom
    read -r x y w h < <(client_geometry "$id")
    read -r left right top bottom < <(frame_extents "$id")
    [[ -n $bottom ]] || { SEEN="the window manager reports no frame"; return 1; }
    local outer_x=$((x - left)) outer_y=$((y - top))
    local want_x=$(( (1024 - (w + left + right)) / 2 )) want_y=$(( (768 - (h + top + bottom)) / 2 ))
    SEEN="outer rectangle at $outer_x,$outer_y (frame $left $right $top $bottom); centred is $want_x,$want_y"
    [[ "$outer_x $outer_y" == "$want_x $want_y" ]]
}

# A window just shown must be centred at once.
assert_centred() {
    centred "$1" || fail "$2: $SEEN"
    echo "  $2: $SEEN"
}

echo "window manager: $(wm_name)"
if [[ $WM == kwin_x11 ]]; then
    # KWin gives no frame estimate: the program moves its first window once,
    # right after it appears, by the frame KWin drew.
    retry centred "$MAIN" || true
fi
assert_centred "$MAIN" "dial-up window"
echo "ok: the dial-up window is centred"

click_at "$MAIN" "${GO_ONLINE[@]}"
fatal=$(wait_window "Fatal Error!")
assert_centred "$fatal" "Fatal Error!"

# The dial-up window beneath takes nothing: neither a click on its title bar
# nor one on "Зайти к провайдеру!" brings it up or opens anything, and
# neither its close box nor the task bar's close command ends the program.
# Each is watched for a while; the pauses also keep the window manager from
# taking two clicks for a double click.
read -r x y w h < <(client_geometry "$MAIN")
read -r left right top bottom < <(frame_extents "$MAIN")
beneath_fatal() { stacked_as "Заход к провайдеру в сети..." "Fatal Error!" && program_running; }
xdotool mousemove "$((x + 60))" "$((y - top / 2))" click 1
holds_for 0.6 "a click on the title bar of the window beneath changes nothing" beneath_fatal
click_at "$MAIN" "${GO_ONLINE[@]}"
holds_for 0.6 "a click on Зайти к провайдеру! of the window beneath changes nothing" beneath_fatal
click_close_box "$MAIN"
holds_for 1 "the close box of the disabled dial-up window changes nothing" beneath_fatal
wmctrl -i -c "$MAIN"   # the close command of the task-bar entry
holds_for 1 "the task-bar close of the disabled dial-up window changes nothing" beneath_fatal
retry is_active "$fatal" || fail "Fatal Error! is not the active window after the clicks on the window beneath"
echo "ok: the window beneath takes no click and no close"

# The user drags "Fatal Error!" by its title bar; it comes back there.
read -r x y w h < <(client_geometry "$fatal")
read -r left right top bottom < <(frame_extents "$fatal")
xdotool mousemove "$((x + 60))" "$((y - top / 2))" mousedown 1
for _ in 1 2 3 4 5; do xdotool mousemove_relative -- -20 -16; sleep 0.05; done
xdotool mouseup 1
moved() { dragged=$(client_geometry "$fatal"); [[ $dragged != "$x $y $w $h" ]]; }
retry moved || fail "Fatal Error! did not move when dragged"
# Where it was left is where it stays, once the window manager is done.
settled() { local before=$dragged; sleep 0.2; moved && [[ $dragged == "$before" ]]; }
retry settled || fail "Fatal Error! did not come to rest after the drag: $dragged"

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
echo "ok: every window of the chain is centred, each over the one that opened it"

# The top one has the keyboard. (xfwm4 leaves _NET_ACTIVE_WINDOW empty
# here while it draws that window as the focused one, so the X focus is
# asked.)
top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/.*, //')
[[ $((top)) == "${progress[0]}" || $((top)) == "${progress[1]}" ]] || fail "the top window is not a progress window"
retry has_focus "$((top))" || fail "the top progress window does not have the keyboard"
click_at "$((top))" "${PROGRESS_CANCEL[@]}"
wait_mapped_count 1
echo "ok: one Отмена removes the four windows"

click_at "$MAIN" "${GO_ONLINE[@]}"
fatal=$(wait_window "Fatal Error!")
[[ $(client_geometry "$fatal") == "$dragged" ]] \
    || fail "Fatal Error! came back at $(client_geometry "$fatal"), not where it was left: $dragged"
press_key "$fatal" Return
press_key "$(wait_window "Переустановка Windows")" Return
press_key "$(wait_window "Error!")" Return
wait_mapped_count 5
top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/.*, //')
retry has_focus "$((top))" || fail "the top progress window does not have the keyboard"
click_at "$((top))" "${PROGRESS_CANCEL[@]}"
wait_mapped_count 1
echo "ok: Fatal Error!, dragged away, comes back where it was left"

click_close_box "$MAIN"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
echo "ok: the close box of the dial-up window ends the program with status 0"

start_program "$program"
wmctrl -i -c "$MAIN"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS after the task-bar close"
echo "ok: the task-bar close ends the program with status 0"
echo "6 passed, 0 failed"
