#!/usr/bin/env bash
# Input around the modal windows on a real X server under a window manager:
# a bouncing click on the last "Отмена", a right-click right after a modal
# window closes, and the pointer resting on a window beneath a modal one.
source "$(dirname "$0")/../../scripts/desktop.sh"
program=${1:?program}
rounds=${2:-16}
start_desktop
start_program "$program"

# The program's pop-up windows on screen: menus, drop-downs and hints.
popups_shown() {
    local id n=0
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
        xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && n=$((n + 1))
    done
    echo "$n"
}

# A button bouncing on the last "Отмена" of the reinstall chain: two clicks
# one to ten milliseconds apart, whichever moment of the windows' going the
# second one meets. It meets the windows as the first left them and brings
# no window back.
delays=(1 2 3 4 5 6 8 10)
for round in $(seq "$rounds"); do
    delay=${delays[$(( (round - 1) % ${#delays[@]} ))]}
    click_at "$MAIN" 260 204   # "Зайти к провайдеру!"
    press_key "$(wait_window "Fatal Error!")" Return
    press_key "$(wait_window "Переустановка Windows")" Return
    press_key "$(wait_window "Error!")" Return
    wait_mapped_count 5
    top=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')
    read -r x y w h < <(client_geometry "$((top))")
    xdotool mousemove "$((x + 101))" "$((y + 84))" click --repeat 2 --delay "$delay" 1
    sleep 0.8
    kill -0 "$PROGRAM_PID" || fail "the program ended"
    [[ $(mapped_windows | grep -c .) == 1 ]] || fail "round $round ($delay ms apart): after the double click: $(mapped_windows | tr '\n' ' ')"
done
echo "ok: $rounds double clicks on the last Отмена, ${delays[*]} ms apart, leave only the dial-up window"

# A right-click a moment after Enter closed "Неумный, да?", where that
# window lay over the dial-up window's background, opens the window's menu.
read -r x y w h < <(client_geometry "$MAIN")
for round in 1 2 3; do
    choose_menu_entry 3   # "Так что это не работает?"
    wait_window "Неумный, да?" >/dev/null
    xdotool mousemove "$((x + 60))" "$((y + 185))"
    sleep 0.3
    xdotool key --delay 0 Return sleep 0.01 click 3
    sleep 0.5
    [[ $(popups_shown) == 1 ]] || fail "round $round: no menu after the quick right-click"
    xdotool key Escape
    sleep 0.3
done
echo "ok: a right-click right after a modal window closes opens the menu"

# The pointer resting on "Создать свой сайт в интернете" shows its hint, but
# not while a modal window is open, in the part of the check box it leaves
# uncovered.
xdotool mousemove "$((x + 310))" "$((y + 152))"
sleep 1.2
[[ $(popups_shown) == 1 ]] || fail "no hint over the check box"
xdotool mousemove "$((x + 300))" "$((y + 30))"
sleep 0.5
choose_menu_entry 3
modal=$(wait_window "Неумный, да?")
read -r mx my mw mh < <(client_geometry "$modal")
read -r left right top bottom < <(frame_extents "$modal")
(( x + 310 > mx + mw + right )) || fail "the check box is covered where the pointer rests"
xdotool mousemove "$((x + 310))" "$((y + 152))"
sleep 0.2
xdotool mousemove "$((x + 311))" "$((y + 153))"
sleep 1.5
[[ $(popups_shown) == 0 ]] || fail "a hint appeared over the window beneath the modal one"
press_key "$modal" Return
wait_mapped_count 1
echo "ok: no hint over a window beneath a modal one"
echo "3 passed, 0 failed"
