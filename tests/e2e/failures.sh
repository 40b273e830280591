#!/usr/bin/env bash
# The failure windows on a real X server under a window manager: the line
# fault and the reinstall chain, and the switch-off error.
source "$(dirname "$0")/../../scripts/desktop.sh"
program=${1:?program}
start_desktop
start_program "$program"

click_at "$MAIN" 260 204   # "Зайти к провайдеру!"
fatal=$(wait_window "Fatal Error!")
screenshot "$fatal" fatal-error
screenshot_area "$MAIN" fatal-error-over-dialup

# The dial-up window beneath takes nothing: a click on its title bar leaves
# "Fatal Error!" on top and active, and its close box does not end the program.
read -r x y w h < <(client_geometry "$MAIN")
read -r left right top bottom < <(frame_extents "$MAIN")
xdotool mousemove "$((x + 60))" "$((y - top / 2))" click 1
sleep 0.3
click_close_box "$MAIN"
kill -0 "$PROGRAM_PID" || fail "the close box of the disabled dial-up window ended the program"
[[ "$(stacking_titles | tr '\n' '|')" == "Заход к провайдеру в сети...|Fatal Error!|" ]] \
    || fail "stacking after clicking the window beneath: $(stacking_titles | tr '\n' '|')"
echo "ok: the window beneath a modal one takes no click and no close"
press_key "$fatal" Return   # "Переустановить" has the focus
first=$(wait_window "Переустановка Windows")
screenshot "$first" reinstall
press_key "$first" Return   # "Отмена"
warning=$(wait_window "Error!")
screenshot "$warning" reinstall-warning
press_key "$warning" Return   # "Продолжить"
wait_mapped_count 5

mapfile -t progress < <(windows_titled "Переустановка Windows")
[[ ${#progress[@]} == 2 ]] || fail "expected two progress windows, found ${#progress[@]}"
[[ "$(client_geometry "${progress[0]}")" == "$(client_geometry "${progress[1]}")" ]] \
    || fail "the progress windows differ: $(client_geometry "${progress[0]}") and $(client_geometry "${progress[1]}")"
[[ "$(stacking_titles | tr '\n' '|')" == "Заход к провайдеру в сети...|Fatal Error!|Переустановка Windows|Error!|Переустановка Windows|" ]] \
    || fail "stacking: $(stacking_titles | tr '\n' '|')"
echo "ok: five windows mapped, the second progress window exactly over the first"

# One click on "Отмена" of the top progress window removes all four.
top=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')
click_at "$((top))" 101 84
wait_mapped_count 1
status_unchanged() {
    (( $(dark_pixels "$MAIN" 16 232 290 13) > 100 )) && [[ $(dark_pixels "$MAIN" 16 248 290 13) == 0 ]]
}
retry status_unchanged || fail "the status line changed"
echo "ok: one click on Отмена leaves only the dial-up window with its status line"

# "Выключить": its "ОК" ends the program with status 0.
click_at "$MAIN" 52 204
error=$(wait_window "Error!")
read -r x y w h < <(client_geometry "$error")
[[ "$w $h" == "248 129" ]] || fail "Error! is $w x $h"
click_at "$error" 125 108
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
echo "ok: ОК of Error! ends the program with status 0"
echo "4 passed, 0 failed"
