#!/usr/bin/env bash
# The program on a Wayland compositor: weston's headless back-end.
#   wayland.sh --qtest TEST      runs an in-process QtTest program there;
#   wayland.sh --program ZAKHOD  starts the real program and ends it.
# Headless weston has no seat, so nothing can click or type into a client
# from outside, and it never activates a window: the QtTest programs send
# their own input and skip what only the compositor decides (where windows
# go, which one is active); the real program is checked through what it asked
# of the compositor, as weston's protocol log records it.
source "$(dirname "$0")/../../scripts/desktop.sh"
mode=${1:?--qtest or --program}
program=${2:?program}

export QT_QPA_PLATFORM=wayland LC_ALL=C.UTF-8

if [[ $mode == --qtest ]]; then
    start_weston
    # Qt's Wayland input method looks up the seat's keyboard whenever a
    # field takes a key, and dereferences nothing when there is no seat; a
    # user's keys always come through one, the test's own keys do not.
    QT_IM_MODULE=none QT_ACCESSIBILITY=1 QTEST_FUNCTION_TIMEOUT=60000 "$program"
    exit
fi
[[ $mode == --program ]] || fail "unknown mode $mode"

start_weston --logger-scopes=log,proto
errors=$XDG_RUNTIME_DIR/stderr
"$program" 2>"$errors" &
PROGRAM_PID=$!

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
# The compositor tells a surface which output it is on once it shows it.
for _ in $(seq 100); do protocol | grep -q '^ev wl_surface@[0-9]*\.enter(wl_output' && break; sleep 0.1; done
protocol | grep -q '^ev wl_surface@[0-9]*\.enter(wl_output' || fail "the compositor did not show the window"
sleep 1

toplevels=$(protocol | grep -c '^rq xdg_surface@[0-9]*\.get_toplevel(') || true
[[ $toplevels == 1 ]] || fail "expected only the dial-up window, the program opened $toplevels"
[[ $(protocol | grep -o 'set_title(.*)') == 'set_title("Заход к провайдеру в сети...")' ]] \
    || fail "title: $(protocol | grep set_title)"
protocol | grep -q '^rq xdg_toplevel@[0-9]*\.set_min_size(325, 295)$' \
    && protocol | grep -q '^rq xdg_toplevel@[0-9]*\.set_max_size(325, 295)$' \
    || fail "size: $(protocol | grep -E 'set_(min|max)_size')"
protocol | grep -q '^rq wl_surface@[0-9]*\.attach(wl_buffer' || fail "the window was never drawn"
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended by itself"
[[ ! -s $errors ]] || fail "the program wrote to stderr: $(cat "$errors")"
echo "ok: one window titled 'Заход к провайдеру в сети...', 325x295, drawn and shown on the compositor, nothing on stderr"

# The window's place is the compositor's choice on Wayland, and the
# program's clicks and keys cannot be sent from outside here.
echo "skipped: centring and frame (the compositor places windows on Wayland)"
echo "skipped: real clicks and keys (headless weston has no seat to send them through)"

kill -TERM "$PROGRAM_PID"
wait_exit
[[ $EXIT_STATUS == 143 ]] || fail "after SIGTERM the exit status is $EXIT_STATUS"
[[ ! -s $errors ]] || fail "the program wrote to stderr: $(cat "$errors")"
echo "ok: SIGTERM ends it"
echo "2 passed, 0 failed, 2 skipped"
