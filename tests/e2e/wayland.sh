#!/usr/bin/env bash
# The program on a Wayland compositor: weston's headless back-end.
#   wayland.sh --qtest TEST [ARGS]   runs an in-process QtTest program there,
#                                with QtTest's arguments (test functions, say);
#   wayland.sh --program ZAKHOD  walks the real program through the line
#                                fault and the switch-off error to its end.
#   wayland.sh --end-by=SIGNAL ZAKHOD   opens the chain, then sends SIGNAL:
#                                the windows go innermost first, status 0.
#   wayland.sh --end-by=compositor ZAKHOD   kills weston under the chain:
#                                status 1, promptly, killed by nothing.
# Headless weston has no seat, so nothing can click or type into a client
# from outside, and it never activates a window: the QtTest programs send
# their own input and skip what only the compositor decides (where windows
# go, which one is active). The real program's buttons are pressed as a
# screen reader presses them, through the accessibility bus, and its windows
# are read from weston's protocol log: what the program asked the compositor
# to show.
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
mode=${1:?--qtest or --program}
program=${2:?program}

export QT_QPA_PLATFORM=wayland LC_ALL=C.UTF-8

if [[ $mode == --qtest ]]; then
    start_weston
    # Qt's Wayland input method looks up the seat's keyboard whenever a
    # field takes a key, and dereferences nothing when there is no seat; a
    # user's keys always come through one, the test's own keys do not.
    QT_IM_MODULE=none QT_ACCESSIBILITY=1 QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-60000} "$program" "${@:3}"
    exit
fi
[[ $mode == --program || $mode == --end-by=* ]] || fail "unknown mode $mode"

start_weston --logger-scopes=log,proto

# A private session bus; the accessibility bus is started on it on demand,
# and switched on as a screen reader switches it on.
dbus-daemon --session --address="unix:dir=$XDG_RUNTIME_DIR" --nofork --print-address=3 3>"$XDG_RUNTIME_DIR/bus" >/dev/null 2>&1 &
DBUS_PID=$!
on_exit 'kill "$DBUS_PID" 2>/dev/null; wait "$DBUS_PID" 2>/dev/null || true'
for _ in $(seq 100); do [[ -s $XDG_RUNTIME_DIR/bus ]] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$XDG_RUNTIME_DIR/bus")
export DBUS_SESSION_BUS_ADDRESS
gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.freedesktop.DBus.Properties.Set \
    org.a11y.Status IsEnabled '<true>' >/dev/null || fail "no accessibility bus"
A11Y=$(gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress | sed "s/^('//; s/',)\$//")

errors=$XDG_RUNTIME_DIR/stderr
# As a user's program starts: no signal ignored (a script's background job
# would have SIGINT ignored), and no core file should anything fail.
ulimit -c 0
env --default-signal "$program" 2>"$errors" &
PROGRAM_PID=$!
PROGRAM_ERRORS=$errors

# Requests and events of the program's own connection, once it has named itself.
client=
for _ in $(seq 200); do
    client=$(grep -m1 -o 'client 0x[0-9a-f]* rq xdg_toplevel@[0-9]*\.set_app_id("zakhod")' "$WESTON_LOG" | cut -d' ' -f2) || true
    [[ -n $client ]] && break
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended at start-up: $(cat "$errors")"
    sleep 0.1
done
[[ -n $client ]] || fail "the program opened no window on the compositor"
protocol() { grep -F "client $client " "$WESTON_LOG" | sed 's/.*\] client 0x[0-9a-f]* //'; }
# Whether the connection has a line that matches; it reads the whole log, so
# that nothing in the pipe is cut off.
said() { [[ $(protocol | grep -c -- "$1") != 0 ]]; }
# The compositor tells a surface which output it is on once it shows it.
for _ in $(seq 100); do said '^ev wl_surface@[0-9]*\.enter(wl_output' && break; sleep 0.1; done
said '^ev wl_surface@[0-9]*\.enter(wl_output' || fail "the compositor did not show the window"

# The titles of the program's windows on the compositor, oldest first,
# joined by "|": Qt makes a toplevel when it shows a window and destroys it
# when it hides it.
compositor_windows() {
    protocol | awk '
        match($0, /^rq xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)/) {
            id = $0; sub(/.*new id /, "", id); sub(/\).*/, "", id); order[id] = ++n; title[id] = ""; next }
        /^rq xdg_toplevel@[0-9]+\.set_title\(/ {
            id = $0; sub(/^rq /, "", id); sub(/\..*/, "", id)
            t = $0; sub(/^[^"]*"/, "", t); sub(/"\)$/, "", t); title[id] = t; next }
        /^rq xdg_toplevel@[0-9]+\.destroy\(\)/ {
            id = $0; sub(/^rq /, "", id); sub(/\..*/, "", id); delete order[id]; delete title[id] }
        END { for (id in order) print order[id] "\t" title[id] }' | sort -n | cut -f2 | paste -sd'|'
}

wait_windows() {
    for _ in $(seq 100); do [[ $(compositor_windows) == "$1" ]] && return 0; sleep 0.1; done
    fail "expected the windows '$1', the compositor has '$(compositor_windows)'"
}

wait_windows "Заход к провайдеру в сети..."
said '^rq xdg_toplevel@[0-9]*\.set_min_size(325, 295)$' && said '^rq xdg_toplevel@[0-9]*\.set_max_size(325, 295)$' \
    || fail "size: $(protocol | grep -E 'set_(min|max)_size')"
said '^rq wl_surface@[0-9]*\.attach(wl_buffer' || fail "the window was never drawn"
[[ ! -s $errors ]] || fail "the program wrote to stderr: $(cat "$errors")"
echo "ok: only the dial-up window, 325x295, drawn and shown on the compositor, nothing on stderr"
# The window's place is the compositor's choice on Wayland.
echo "skipped: centring and frame (the compositor places windows on Wayland)"

# Through the accessibility bus: the program's objects, by path.
application=
for _ in $(seq 100); do
    application=$(gdbus call --address "$A11Y" -d org.a11y.atspi.Registry -o /org/a11y/atspi/accessible/root \
                      -m org.a11y.atspi.Accessible.GetChildren | grep -o "(':[0-9.]*'" | head -n1 | cut -d"'" -f2) || true
    [[ -n $application ]] && break
    sleep 0.1
done
[[ -n $application ]] || fail "the program did not join the accessibility bus"
ax() { gdbus call --address "$A11Y" -d "$application" -o "$1" -m "${@:2}"; }
children() { ax "$1" org.a11y.atspi.Accessible.GetChildren | grep -o "/org/a11y/atspi/accessible/[0-9]*" || true; }
name() { ax "$1" org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name | sed "s/^(<'//; s/'>,)\$//"; }
# Shown (bit 25 of the state set) and taking input (bit 24, sensitive).
usable() { local low; low=$(ax "$1" org.a11y.atspi.Accessible.GetState | grep -o 'uint32 [0-9]*' | cut -d' ' -f2); (( (low >> 24 & 3) == 3 )); }

# Presses the button captioned $2 in the shown window titled $1 that takes
# input, as a screen reader's "press" does.
press() {
    local window button=
    for window in $(children /org/a11y/atspi/accessible/root); do
        [[ $(name "$window") == "$1" ]] && usable "$window" || continue
        for child in $(children "$window"); do
            [[ $(name "$child") == "$2" ]] && button=$child
        done
    done
    [[ -n $button ]] || fail "no button '$2' in a window '$1' that takes input"
    [[ $(ax "$button" org.a11y.atspi.Action.GetName 0) == "('Press',)" ]] || fail "'$2' cannot be pressed"
    ax "$button" org.a11y.atspi.Action.DoAction 0 >/dev/null
}

dialup="Заход к провайдеру в сети..."
progress="Переустановка Windows"
press "$dialup" "Зайти к провайдеру!"
wait_windows "$dialup|Fatal Error!"
press "Fatal Error!" "Переустановить"
wait_windows "$dialup|Fatal Error!|$progress"
press "$progress" "Отмена"
wait_windows "$dialup|Fatal Error!|$progress|Error!"
press "Error!" "Продолжить"
wait_windows "$dialup|Fatal Error!|$progress|Error!|$progress"

# The titles of the windows the program took off the compositor, in order.
taken_off() {
    protocol | awk '
        match($0, /^rq xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)/) {
            id = $0; sub(/.*new id /, "", id); sub(/\).*/, "", id); title[id] = ""; next }
        /^rq xdg_toplevel@[0-9]+\.set_title\(/ {
            id = $0; sub(/^rq /, "", id); sub(/\..*/, "", id)
            t = $0; sub(/^[^"]*"/, "", t); sub(/"\)$/, "", t); title[id] = t; next }
        /^rq xdg_toplevel@[0-9]+\.destroy\(\)/ {
            id = $0; sub(/^rq /, "", id); sub(/\..*/, "", id); print title[id] }' | paste -sd'|'
}
if [[ $mode == --end-by=compositor ]]; then
    kill_display_under_program "$WESTON_PID"
    echo "ok: weston killed under five windows: status 1 after $ELAPSED ms"
    exit 0
elif [[ $mode == --end-by=* ]]; then
    signal=${mode#--end-by=}
    kill -"$signal" "$PROGRAM_PID"
    wait_exit
    [[ $EXIT_STATUS == 0 ]] || fail "$signal: exit status $EXIT_STATUS"
    # The program ends with a round trip to the compositor: weston drops
    # unread what a client that has hung up left in its connection, and
    # without it a run now and then with busy cores found none of the
    # program's last requests here.
    order=$(taken_off)
    [[ $order == "$progress|Error!|$progress|Fatal Error!|$dialup" || $order == "$progress|Error!|$progress|Fatal Error!" ]] \
        || fail "$signal: the windows went as '$order'"
    echo "ok: $signal with five windows open: taken off innermost first ('$order'), status 0"
    exit 0
fi

press "$progress" "Отмена"
wait_windows "$dialup"
echo "ok: the line fault and the reinstall chain open on the compositor, and one Отмена closes all four"

press "$dialup" "Выключить"
wait_windows "$dialup|Error!"
press "Error!" "ОК"
wait_exit
[[ $EXIT_STATUS == 0 ]] || fail "exit status $EXIT_STATUS"
[[ ! -s $errors ]] || fail "the program wrote to stderr: $(cat "$errors")"
echo "ok: ОК of Error! ends the program with status 0, nothing on stderr"
echo "3 passed, 0 failed, 1 skipped"
