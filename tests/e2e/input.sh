#!/usr/bin/env bash
# Input around the modal windows on a real X server under a window manager:
# a bouncing click on the last "Отмена", Enter held down on each window of
# the line fault, a right-click right after a modal window closes, and the
# pointer resting on a window beneath a modal one.
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
program=${1:?program}
rounds=${2:-16}
start_desktop
start_program "$program"

# The line fault and the reinstall chain up to the second progress window,
# by Enter; sets SECOND to that window once it has the keyboard.
open_chain() {
    click_at "$MAIN" "${GO_ONLINE[@]}"
    press_key "$(wait_window "Fatal Error!")" Return
    local first
    first=$(wait_window "Переустановка Windows")
    press_key "$first" Return
    press_key "$(wait_window "Error!")" Return
    wait_mapped_count 5
    SECOND=$(windows_titled "Переустановка Windows" | grep -vx "$first")
    wait_active "$SECOND"
}

# A button bouncing on the last "Отмена" of the reinstall chain: two clicks
# one to ten milliseconds apart, whichever moment of the windows' going the
# second one meets. It meets the windows as the first left them and brings
# no window back.
delays=(1 2 3 4 5 6 8 10)
for round in $(seq "$rounds"); do
    delay=${delays[$(( (round - 1) % ${#delays[@]} ))]}
    open_chain
    read -r x y w h < <(client_geometry "$SECOND")
    xdotool mousemove "$((x + PROGRESS_CANCEL[0]))" "$((y + PROGRESS_CANCEL[1]))" click --repeat 2 --delay "$delay" 1
    wait_mapped_count 1
    holds_for 0.5 "round $round ($delay ms apart): only the dial-up window after the double click" mapped_count_is 1
done
echo "ok: $rounds double clicks on the last Отмена, ${delays[*]} ms apart, leave only the dial-up window"

# Enter held down: the X server repeats it a few dozen times, and only the
# first press counts, so it takes each window of the chain exactly one
# step on. The server's repeat is checked first on a window of its own,
# without which the check below would hold with no repeat to ignore.
repeats=$XDG_RUNTIME_DIR/repeats
xev -event keyboard -name "held key" >"$repeats" 2>&1 &
probe=$!
probe_window=$(timeout $((10 * PATIENCE)) xdotool search --sync --onlyvisible --name '^held key$' | head -n1) \
    || fail "the key-repeat probe window did not appear"
xdotool windowactivate --sync "$probe_window"
retry is_active "$probe_window" || fail "the key-repeat probe window did not become active"
xdotool keydown Return sleep 1.5 keyup Return
released() { grep -q KeyRelease "$repeats"; }
retry released || fail "the key-repeat probe saw no release of Enter"
kill "$probe"
wait "$probe" 2>/dev/null || true
presses=$(grep -c 'KeyPress event' "$repeats" || true)
(( presses >= 10 )) || fail "Enter held down for 1.5 s reached a window $presses times: the X server does not repeat keys"
wait_mapped_count 1

# hold_enter NAME WINDOW TITLE...: Enter held down on the window leaves
# exactly these windows, from bottom to top.
hold_enter() {
    local name=$1 window=$2
    shift 2
    wait_active "$window"
    xdotool keydown Return sleep 1.5 keyup Return
    retry stacked_as "$@" || fail "Enter held down on $name: $SEEN; one step on is $(printf '%s\n' "$@" | paste -sd'|')"
    holds_for 0.5 "Enter held down on $name went one window on" stacked_as "$@"
}
dialup="Заход к провайдеру в сети..."
progress="Переустановка Windows"
click_at "$MAIN" "${GO_ONLINE[@]}"
hold_enter "Fatal Error!" "$(wait_window "Fatal Error!")" "$dialup" "Fatal Error!" "$progress"
first=$(wait_window "$progress")
hold_enter "the first progress window" "$first" "$dialup" "Fatal Error!" "$progress" "Error!"
hold_enter "the warning" "$(wait_window "Error!")" "$dialup" "Fatal Error!" "$progress" "Error!" "$progress"
second=$(windows_titled "$progress" | grep -vx "$first")
hold_enter "the second progress window" "$second" "$dialup"
echo "ok: Enter held down ($presses presses from the X server) takes each window of the chain one step on"

# A right-click a moment after Enter closed "Неумный, да?", where that
# window lay over the dial-up window's background, opens the window's menu.
read -r x y w h < <(client_geometry "$MAIN")
for round in 1 2 3; do
    choose_menu_entry 3   # "Так что это не работает?"
    dumb=$(wait_window "Неумный, да?")
    wait_active "$dumb"
    xdotool mousemove "$((x + 60))" "$((y + 185))" key --delay 0 Return sleep 0.01 click 3
    retry shown menu 1 || fail "round $round: no menu after the quick right-click: $SEEN"
    xdotool key Escape
    retry shown menu 0 || fail "round $round: the menu stayed open after Escape"
done
echo "ok: a right-click right after a modal window closes opens the menu"

# The pointer resting on "Создать свой сайт в интернете" shows its hint, but
# not while a modal window is open, in the part of the check box it leaves
# uncovered.
xdotool mousemove "$((x + 310))" "$((y + 152))"
retry shown hint 1 || fail "no hint over the check box: $SEEN"
xdotool mousemove "$((x + 300))" "$((y + 30))"
retry shown hint 0 || fail "the hint stayed after the pointer left the check box"
choose_menu_entry 3
modal=$(wait_window "Неумный, да?")
read -r mx my mw mh < <(client_geometry "$modal")
read -r left right top bottom < <(frame_extents "$modal")
(( x + 310 > mx + mw + right )) || fail "the check box is covered where the pointer rests"
# The pointer comes onto the check box and moves on it a little, then rests.
xdotool mousemove "$((x + 310))" "$((y + 152))" sleep 0.2 mousemove "$((x + 311))" "$((y + 153))"
holds_for 1.5 "no hint over a window beneath a modal one" shown hint 0
press_key "$modal" Return
wait_mapped_count 1
echo "ok: no hint over a window beneath a modal one"
echo "4 passed, 0 failed"
