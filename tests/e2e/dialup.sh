#!/usr/bin/env bash
# The real program on a real X server under a window manager: start-up,
# the status lines and the close box.
source "$(dirname "$0")/../../scripts/desktop.sh"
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

[[ $(dark_pixels "$MAIN" 16 232 290 13) == 0 && $(dark_pixels "$MAIN" 16 248 290 13) == 0 ]] \
    || fail "the status area is not empty at start-up"
click_at "$MAIN" 149 204   # "ADSL связь"
first=$(dark_pixels "$MAIN" 16 232 290 13)
second=$(dark_pixels "$MAIN" 16 248 290 13)
(( first > 100 && second > 50 )) || fail "ADSL связь wrote $first and $second dark pixels in the status lines"
echo "ok: ADSL связь writes two status lines"

click_close_box "$MAIN"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
echo "ok: the close box ends the program with status 0"
echo "3 passed, 0 failed"
