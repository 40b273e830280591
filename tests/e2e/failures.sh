#!/usr/bin/env bash
# The failure windows on a real X server under a window manager: the line
# fault and the reinstall chain, and the switch-off error.
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
program=${1:?program}
start_desktop
start_program "$program"

click_at "$MAIN" "${GO_ONLINE[@]}"
fatal=$(wait_window "Fatal Error!")
screenshot "$fatal" fatal-error
screenshot_area "$MAIN" fatal-error-over-dialup

# The dial-up window beneath takes nothing: a click on its title bar leaves
# "Fatal Error!" on top and active, and its close box does not end the program.
read -r x y w h < <(client_geometry "$MAIN")
read -r left right top bottom < <(frame_extents "$MAIN")
beneath_fatal() { stacked_as "Заход к провайдеру в сети..." "Fatal Error!" && program_running; }
xdotool mousemove "$((x + 60))" "$((y - top / 2))" click 1
# The pause between the two clicks is the time the window list below is
# watched, and keeps the window manager from taking them for a double click.
holds_for 0.6 "a click on the title bar of the window beneath changes nothing" beneath_fatal
click_close_box "$MAIN"
holds_for 1 "the close box of the window beneath changes nothing" beneath_fatal
retry is_active "$fatal" || fail "Fatal Error! is not the active window after the clicks on the window beneath"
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
stacked_as "Заход к провайдеру в сети..." "Fatal Error!" "Переустановка Windows" "Error!" "Переустановка Windows" \
    || fail "stacking: $SEEN"
echo "ok: five windows mapped, the second progress window exactly over the first"

# One click on "Отмена" of the top progress window removes all four.
second=$(windows_titled "Переустановка Windows" | grep -vx "$first")
wait_active "$second"
click_at "$second" "${PROGRESS_CANCEL[@]}"
wait_mapped_count 1
status_unchanged() {
    (( $(status_dark 1) > 100 )) && [[ $(status_dark 2) == 0 ]]
}
retry status_unchanged || fail "the status line changed"
echo "ok: one click on Отмена leaves only the dial-up window with its status line"

# "Выключить": its "ОК" ends the program with status 0.
click_at "$MAIN" "${SWITCH_OFF[@]}"
error=$(wait_window "Error!")
read -r x y w h < <(client_geometry "$error")
[[ "$w $h" == "248 129" ]] || fail "Error! is $w x $h"
click_at "$error" "${ERROR_OK[@]}"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
echo "ok: ОК of Error! ends the program with status 0"
echo "4 passed, 0 failed"
