#!/usr/bin/env bash
# The windows of the context menu on a real X server under a window manager:
# each menu entry opens its window with its title and size, and the window's
# own way out returns to the dial-up window with nothing else mapped.
# With SCREENSHOTS=folder in the environment it also saves their pictures.
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
program=${1:?program}
start_desktop
start_program "$program"
screenshot "$MAIN" dialup

expect_client() {
    read -r x y w h < <(client_geometry "$1")
    [[ "$w $h" == "$2" ]] || fail "$3 is $w x $h, not $2"
}

choose_menu_entry 1   # "Если ты поверил..."
picture=$(wait_window "LAMER!!!")
expect_client "$picture" "400 591" "the picture window"
[[ "$x $y" == "312 88" ]] || fail "the picture window is at $x,$y, not centred"
screenshot "$picture" picture
click_at "$picture" "${PICTURE_MIDDLE[@]}"   # a left click does nothing
holds_for 0.6 "the picture window stays alone over the dial-up window after a left click" mapped_count_is 2
choose_from_menu "$picture" "${PICTURE_MIDDLE[@]}" 1   # "б... блин!!!"
wait_mapped_count 1
echo "ok: the picture window opens centred and its own menu closes it"

choose_menu_entry 2   # "Кто придумал эту хрень?!"
author=$(wait_window "Эту хрень придумал - Я!!!")
expect_client "$author" "344 254" "the author window"
screenshot "$author" author
press_key "$author" Return   # "OK" has the focus
verdict=$(wait_window "LAMER!!!")
expect_client "$verdict" "287 78" "the verdict window"
screenshot "$verdict" verdict
press_key "$verdict" Return
wait_mapped_count 1
echo "ok: the quiz always ends in the verdict, and one press closes both"

for round in 1 2 3; do
    choose_menu_entry 3   # "Так что это не работает?"
    dumb=$(wait_window "Неумный, да?")
    expect_client "$dumb" "268 128" "the not-working window"
    [[ $round == 1 ]] && screenshot "$dumb" not-working
    press_key "$dumb" Return
    wait_mapped_count 1
done
echo "ok: Неумный, да? opens and closes three times over"

choose_menu_entry 4   # "Выход"
error=$(wait_window "Error!")
expect_client "$error" "248 129" "the switch-off error"
screenshot "$error" switch-off-error
click_close_box "$error"
wait_mapped_count 1
holds_for 1 "the program runs on with the dial-up window after the close box of Error!" mapped_count_is 1
echo "ok: Выход opens Error!, whose close box only dismisses it"
echo "4 passed, 0 failed"
