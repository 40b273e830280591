#!/usr/bin/env bash
# Opens every window of the program once, as a user would, on Xvfb under
# openbox: the line fault and the reinstall chain to its end, the switch-off
# error and its close box, the window of each menu entry, then "Выход" and
# its "ОК", which end the program. The command may run the program under a
# tool (valgrind, strace); the walk ends with the command's exit status.
# Usage: walk.sh COMMAND...
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
[[ $# -gt 0 ]] || fail "usage: walk.sh COMMAND..."
start_desktop
"$@" &
launcher=$!
MAIN=$(timeout $((20 * PATIENCE)) xdotool search --sync --onlyvisible --name 'Заход к провайдеру' | head -n1) \
    || fail "the dial-up window did not appear"
# The program itself may be a child of the tool; the window names it.
PROGRAM_PID=$(xdotool getwindowpid "$MAIN")
wait_window "Заход к провайдеру в сети..." >/dev/null
progress="Переустановка Windows"

click_at "$MAIN" "${GO_ONLINE[@]}"
fatal=$(wait_window "Fatal Error!")
press_key "$fatal" Return   # "Переустановить"
first=$(wait_window "$progress")
press_key "$first" Return   # "Отмена"
warning=$(wait_window "Error!")
press_key "$warning" Return   # "Продолжить"
wait_mapped_count 5
second=$(windows_titled "$progress" | grep -vx "$first")
wait_active "$second"
click_at "$second" "${PROGRESS_CANCEL[@]}"
wait_mapped_count 1
echo "walked: the line fault and the reinstall chain"

click_at "$MAIN" "${SWITCH_OFF[@]}"
click_close_box "$(wait_window "Error!")"
wait_mapped_count 1
echo "walked: the switch-off error and its close box"

choose_menu_entry 1   # "Если ты поверил..."
picture=$(wait_window "LAMER!!!")
choose_from_menu "$picture" "${PICTURE_MIDDLE[@]}" 1   # "б... блин!!!"
wait_mapped_count 1
choose_menu_entry 2   # "Кто придумал эту хрень?!"
press_key "$(wait_window "Эту хрень придумал - Я!!!")" Return
press_key "$(wait_window "LAMER!!!")" Return
wait_mapped_count 1
choose_menu_entry 3   # "Так что это не работает?"
press_key "$(wait_window "Неумный, да?")" Return
wait_mapped_count 1
echo "walked: the window of each menu entry"

choose_menu_entry 4   # "Выход"
click_at "$(wait_window "Error!")" "${ERROR_OK[@]}"
PROGRAM_PID=$launcher
wait_exit
echo "walked: Выход and ОК; the command ended with status $EXIT_STATUS"
exit "$EXIT_STATUS"
