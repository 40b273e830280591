#!/usr/bin/env bash
# The Windows build run under Wine on Xvfb under openbox, as a user would:
# the dial-up window with its title and size, the line-fault chain to its end
# by Enter, by clicks and by Enter held down, Enter on the switch-off error,
# then in a second run the windows of the context menu and a click on the
# switch-off error's "ОК"; both runs must end with status 0. Every window
# must open with the focus on its button, so that Enter presses it, and every
# window with a frame has a fixed dialog frame, centred on the screen.
# With SCREENSHOTS set, saves the dial-up window as wine-dialup.png, and each
# other window as it opens as wine-*.png, to compare one build with another.
# Exits 77 (skipped) when there is no Windows build or no Wine.
# Usage: wine.sh ZAKHOD_EXE
set -euo pipefail
PATIENCE=${PATIENCE:-3}   # Wine starts and maps its windows more slowly
source "$(dirname "$0")/../desktop/all.sh"
exe=${1:?usage: wine.sh ZAKHOD_EXE}
skip() { echo "skipped: $*"; exit 77; }
[[ -f $exe ]] || skip "no Windows build at $exe (scripts/windows.sh makes it)"
command -v wine > /dev/null || skip "Wine is not installed (scripts/windows.sh installs it)"

start_desktop
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
# No Mono or Gecko: the program needs neither, and Wine would offer to fetch them.
export WINEDLLOVERRIDES="mscoree,mshtml="
on_exit 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"'
wineboot --init > /dev/null 2>&1 || fail "wineboot could not set up a Wine prefix"
wineserver -w
log=$WINEPREFIX/zakhod.log
dialup="Заход к провайдеру в сети..."

# Starts zakhod.exe and waits for the dial-up window. The process that owns
# the windows is not the one started, so it is found by the window.
run_program() {
    wine "$exe" > "$log" 2>&1 &
    launcher=$!
    MAIN=$(timeout $((20 * PATIENCE)) xdotool search --sync --onlyvisible --name "^${dialup//./\\.}\$" | head -n1) \
        || fail "the dial-up window did not appear; Wine said: $(grep -v wine32 "$log" | tail -n 5)"
    PROGRAM_PID=$(xdotool getwindowpid "$MAIN")
    wait_active "$MAIN"
}

# Waits for the program started by run_program to end; sets EXIT_STATUS.
wait_program_exit() {
    PROGRAM_PID=$launcher
    wait_exit
}

# The button a window opens with is pressed by Enter, by Enter held down
# for a second and a half, or by a click at its centre; each must lead to
# the same next window. Held down, the key repeats a few dozen times: only
# the first press counts, so the program must then have exactly the windows
# that one press leaves ($5).
press() {
    local how=$1 window=$2 x=$3 y=$4 windows=$5
    case $how in
        Enter) press_key "$window" Return ;;
        held)
            wait_active "$window"
            xdotool keydown Return sleep 1.5 keyup Return
            retry mapped_count_is "$windows" || fail "Enter held down did not move one window on; $SEEN"
            holds_for 0.5 "Enter held down moves one window on" mapped_count_is "$windows"
            ;;
        *) click_at "$window" "$x" "$y" ;;
    esac
}

# Whether a window's client area lies where and is as large as it was:
# placed_as WINDOW "X Y W H". Sets SEEN to where it lies when it does not.
placed_as() {
    local now
    now=$(client_geometry "$1")
    [[ $now == "$2" ]] && return 0
    SEEN="its client area is at $now, was at $2"
    return 1
}

# A window of the program has the fixed dialog frame its description asks
# for: the window manager offers neither resizing nor maximising, and the
# window has a system menu with its close box only where its description
# gives it one ($3: closable or no-close); its
# outer rectangle stands in the middle of the screen; and a drag on the
# corner of its frame or a double click on its title bar leaves it where and
# as large as it was. Wine makes the frame's size and functions of the
# window's Windows style, so a sizing border would show here as a frame the
# user can drag and maximise.
assert_fixed_frame() {
    local id=$1 name=$2 close=$3 x y w h left right top bottom actions hints
    read -r x y w h < <(client_geometry "$id")
    read -r left right top bottom < <(frame_extents "$id")
    [[ -n $bottom ]] || fail "$name: the window manager reports no frame"
    actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
    [[ $actions != *_NET_WM_ACTION_RESIZE* && $actions != *_NET_WM_ACTION_MAXIMIZE* ]] \
        || fail "$name can be resized or maximised: $actions"
    # Wine offers the window manager's close to every window, whatever its
    # style; whether the window has a system menu, and so a close box on
    # Windows, shows in the decorations it asks for (MWM_DECOR_MENU, 0x10).
    local decorations
    decorations=$(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f3)
    if [[ $close == closable ]]; then
        [[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "$name has no close box: $actions"
        (( decorations & 0x10 )) || fail "$name has no system menu: decorations $decorations"
    else
        (( !(decorations & 0x10) )) || fail "$name has a system menu, and so a close box: decorations $decorations"
    fi
    hints=$(xprop -id "$id" WM_NORMAL_HINTS)
    [[ $hints == *"minimum size: $w by $h"* && $hints == *"maximum size: $w by $h"* ]] \
        || fail "$name is not held at $w x $h: $hints"
    local outer_x=$((x - left)) outer_y=$((y - top))
    local want_x=$(( (1024 - (w + left + right)) / 2 )) want_y=$(( (768 - (h + top + bottom)) / 2 ))
    [[ "$outer_x $outer_y" == "$want_x $want_y" ]] \
        || fail "$name: outer rectangle at $outer_x,$outer_y (frame $left $right $top $bottom); centred is $want_x,$want_y"

    pointer_to "$((x + w + right - 1))" "$((y + h + bottom - 1))"
    pointer_press 1
    pointer_to "$((x + w + right + 40))" "$((y + h + bottom + 30))"
    pointer_to "$((x + w + right + 80))" "$((y + h + bottom + 60))"
    pointer_release 1
    holds_for 0.2 "$name keeps its place and size after a drag on its frame's corner" placed_as "$id" "$x $y $w $h"

    pointer_to "$((x + w / 2))" "$((y - top / 2))"
    xdotool click --repeat 2 --delay 60 1
    holds_for 0.2 "$name keeps its place and size after a double click on its title bar" \
        placed_as "$id" "$x $y $w $h"
    [[ $(xprop -id "$id" _NET_WM_STATE) != *MAXIMIZED* ]] || fail "$name is maximised: $(xprop -id "$id" _NET_WM_STATE)"
    echo "  $name: a fixed dialog frame ($close), centred, unchanged by a drag and a double click"
}

# "Зайти к провайдеру!", then through "Fatal Error!", the first progress
# window, the warning and the second progress window, whose "Отмена" takes
# all four away at once.
# With "frames" as $2, each window's frame is checked on the way.
walk_line_fault() {
    local how=$1 frames=${2:-} progress="Переустановка Windows" fatal first warning second
    click_at "$MAIN" "${GO_ONLINE[@]}"
    fatal=$(wait_window "Fatal Error!")
    [[ -z $frames ]] || screenshot "$fatal" wine-fatal-error
    [[ -z $frames ]] || assert_fixed_frame "$fatal" "Fatal Error!" no-close
    press "$how" "$fatal" 156 92 3   # "Переустановить"
    first=$(wait_window "$progress")
    [[ -z $frames ]] || screenshot "$first" wine-reinstall
    [[ -z $frames ]] || assert_fixed_frame "$first" "the first $progress" no-close
    press "$how" "$first" 101 84 4   # "Отмена"
    warning=$(wait_window "Error!")
    [[ -z $frames ]] || screenshot "$warning" wine-reinstall-warning
    [[ -z $frames ]] || assert_fixed_frame "$warning" "the warning Error!" closable
    press "$how" "$warning" 140 108 5   # "Продолжить"
    wait_mapped_count 5
    second=$(windows_titled "$progress" | grep -vx "$first")
    [[ -n $second ]] || fail "no second progress window over the first"
    [[ -z $frames ]] || screenshot "$second" wine-reinstall-second
    [[ -z $frames ]] || assert_fixed_frame "$second" "the second $progress" no-close
    press "$how" "$second" 101 84 1   # "Отмена"
    wait_mapped_count 1
    echo "ok: the line-fault chain to its end by $how"
}

run_program
[[ $(xdotool getwindowname "$MAIN") == "$dialup" ]] || fail "dial-up window title: $(xdotool getwindowname "$MAIN")"
read -r x y w h < <(client_geometry "$MAIN")
[[ "$w $h" == "325 295" ]] || fail "the dial-up window's client area is $w x $h"
screenshot "$MAIN" wine-dialup
echo "ok: the dial-up window, titled and 325 x 295"
assert_fixed_frame "$MAIN" "the dial-up window" closable

walk_line_fault Enter frames
echo "ok: every window of the line-fault chain has a fixed dialog frame"
walk_line_fault click
walk_line_fault held
click_at "$MAIN" 52 204   # "Выключить"
press_key "$(wait_window "Error!")" Return   # "ОК"
wait_program_exit
[[ $EXIT_STATUS == 0 ]] || fail "Enter on the switch-off error: exit status $EXIT_STATUS"
echo "ok: after the chains, Enter on the switch-off error's ОК ends the program with status 0"

run_program
# The windows of the context menu: the quiz, its verdict and the admission
# have the same fixed frame; the picture has none at all.
choose_menu_entry 2   # "Кто придумал эту хрень?!"
author=$(wait_window "Эту хрень придумал - Я!!!")
screenshot "$author" wine-author
assert_fixed_frame "$author" "the author window" no-close
press_key "$author" Return   # "OK"
verdict=$(wait_window "LAMER!!!")
screenshot "$verdict" wine-verdict
assert_fixed_frame "$verdict" "the verdict" no-close
press_key "$verdict" Return   # "Ладно... я ламер :("
wait_mapped_count 1
choose_menu_entry 3   # "Так что это не работает?"
dumb=$(wait_window "Неумный, да?")
screenshot "$dumb" wine-not-working
assert_fixed_frame "$dumb" "Неумный, да?" no-close
press_key "$dumb" Return   # "ОК"
wait_mapped_count 1
choose_menu_entry 1   # "Если ты поверил..."
picture=$(wait_window "LAMER!!!")
screenshot "$picture" wine-picture
[[ $(frame_extents "$picture") == "0 0 0 0" ]] || fail "the picture window has a frame: $(frame_extents "$picture")"
choose_from_menu "$picture" "${PICTURE_MIDDLE[@]}" 1   # "б... блин!!!"
wait_mapped_count 1
echo "ok: the windows of the context menu have fixed dialog frames, the picture none"

click_at "$MAIN" 52 204   # "Выключить"
error=$(wait_window "Error!")
screenshot "$error" wine-switch-off-error
read -r x y w h < <(client_geometry "$error")
[[ "$w $h" == "248 129" ]] || fail "Error! is $w x $h"
assert_fixed_frame "$error" "the switch-off Error!" closable
click_at "$error" 125 108   # "ОК"
wait_program_exit
[[ $EXIT_STATUS == 0 ]] || fail "a click on the switch-off error's ОК: exit status $EXIT_STATUS"
echo "ok: a click on the switch-off error's ОК ends the program with status 0"
