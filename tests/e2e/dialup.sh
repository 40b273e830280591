#!/usr/bin/env bash
# The real program on a real X server under a window manager: start-up,
# the task-bar entry, the status lines and the close box.
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
program=${1:?program}
start_desktop
start_program "$program"

windows=$(mapped_windows)
[[ $(wc -l <<<"$windows") == 1 ]] || fail "expected only the dial-up window, found: $windows"
[[ $(xdotool getwindowname "$MAIN") == "Заход к провайдеру в сети..." ]] || fail "title: $(xdotool getwindowname "$MAIN")"

read -r x y w h < <(client_geometry "$MAIN")
[[ "$w $h" == "325 295" ]] || fail "client size $w x $h"
read -r left right top bottom < <(frame_extents "$MAIN")
expected_x=$(( (1024 - (w + left + right)) / 2 + left ))
expected_y=$(( (768 - (h + top + bottom)) / 2 + top ))
[[ "$x $y" == "$expected_x $expected_y" ]] || fail "client at $x,$y; centred would be $expected_x,$expected_y"
echo "ok: only the dial-up window, titled, 325x295, centred at $x,$y (frame $left $right $top $bottom)"

# The task bar and the window list name the program by the window's icon
# name: the application title, without the title bar's three dots. Prints
# the property's text, or what xprop said when it holds no text.
icon_name() {
    local said
    said=$(LC_ALL=C.UTF-8 xprop -id "$MAIN" -notype "$1")
    if [[ $said == "$1 = \""*\" ]]; then
        said=${said#"$1 = \""}
        said=${said%\"}
    fi
    echo "$said"
}
title="Заход к провайдеру в сети"
[[ $(icon_name _NET_WM_ICON_NAME) == "$title" ]] \
    || fail "the task-bar entry reads '$(icon_name _NET_WM_ICON_NAME)' (_NET_WM_ICON_NAME), not '$title'"
# The older property, read by task bars that know no other, need not be
# set; when it is, it must say the same.
if xprop -id "$MAIN" WM_ICON_NAME | grep -q ' = '; then
    [[ $(icon_name WM_ICON_NAME) == "$title" ]] \
        || fail "the task-bar entry reads '$(icon_name WM_ICON_NAME)' (WM_ICON_NAME), not '$title'"
fi
echo "ok: the task-bar entry reads '$title'"

# The window may not have been drawn yet when it appears.
status_empty() {
    [[ $(status_dark 1) == 0 && $(status_dark 2) == 0 ]]
}
retry status_empty || fail "the status area is not empty at start-up"
click_at "$MAIN" "${ADSL[@]}"
two_status_lines() {
    first=$(status_dark 1)
    second=$(status_dark 2)
    (( first > 100 && second > 50 ))
}
retry two_status_lines || fail "ADSL связь wrote $first and $second dark pixels in the status lines"
echo "ok: ADSL связь writes two status lines"

click_close_box "$MAIN"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
echo "ok: the close box ends the program with status 0"
echo "4 passed, 0 failed"
