#!/usr/bin/env bash
# The Windows build run under Wine on Xvfb under openbox, as a user would:
# the dial-up window with its title and size, the line-fault chain to its end
# by Enter, by clicks and by Enter held down, Enter on the switch-off error,
# then in a second run a click on its "ОК"; both runs must end with status 0. Every
# window must open with the focus on its button, so that Enter presses it.
# With SCREENSHOTS set, saves the dial-up window as wine-dialup.png.
# Exits 77 (skipped) when there is no Windows build or no Wine.
# Usage: wine.sh ZAKHOD_EXE
set -euo pipefail
PATIENCE=${PATIENCE:-3}   # Wine starts and maps its windows more slowly
source "$(dirname "$0")/../../scripts/desktop.sh"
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

# "Зайти к провайдеру!", then through "Fatal Error!", the first progress
# window, the warning and the second progress window, whose "Отмена" takes
# all four away at once.
walk_line_fault() {
    local how=$1 progress="Переустановка Windows" fatal first warning second
    click_at "$MAIN" "${GO_ONLINE[@]}"
    fatal=$(wait_window "Fatal Error!")
    press "$how" "$fatal" 156 92 3   # "Переустановить"
    first=$(wait_window "$progress")
    press "$how" "$first" 101 84 4   # "Отмена"
    warning=$(wait_window "Error!")
    press "$how" "$warning" 140 108 5   # "Продолжить"
    wait_mapped_count 5
    second=$(windows_titled "$progress" | grep -vx "$first")
    [[ -n $second ]] || fail "no second progress window over the first"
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

walk_line_fault Enter
walk_line_fault click
walk_line_fault held
click_at "$MAIN" 52 204   # "Выключить"
press_key "$(wait_window "Error!")" Return   # "ОК"
wait_program_exit
[[ $EXIT_STATUS == 0 ]] || fail "Enter on the switch-off error: exit status $EXIT_STATUS"
echo "ok: after the chains, Enter on the switch-off error's ОК ends the program with status 0"

run_program
click_at "$MAIN" 52 204   # "Выключить"
error=$(wait_window "Error!")
read -r x y w h < <(client_geometry "$error")
[[ "$w $h" == "248 129" ]] || fail "Error! is $w x $h"
click_at "$error" 125 108   # "ОК"
wait_program_exit
[[ $EXIT_STATUS == 0 ]] || fail "a click on the switch-off error's ОК: exit status $EXIT_STATUS"
echo "ok: a click on the switch-off error's ОК ends the program with status 0"
