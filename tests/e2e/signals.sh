#!/usr/bin/env bash
# How the program ends when the session ends it, on a real X server under a
# window manager: SIGTERM, SIGINT and SIGHUP close the open windows innermost
# first and end it with status 0; SIGQUIT keeps its default; the X server
# going away ends it at once with status 1.
# Usage: signals.sh ZAKHOD WATCH_UNMAPS
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
program=${1:?program}
watcher=${2:?watch_unmaps}
# A fault must show as a status, not as a core file left behind.
ulimit -c 0
# A job started in the background of a script has SIGINT and SIGQUIT
# ignored, and the program keeps a signal it was started with ignored; a
# user's program starts with neither ignored.
run=(env --default-signal=INT,QUIT,HUP,TERM "$program")

dialup="Заход к провайдеру в сети..."
progress="Переустановка Windows"

# The line fault and the reinstall chain up to the second progress window;
# sets CHAIN to the five window ids, innermost first.
open_chain() {
    click_at "$MAIN" "${GO_ONLINE[@]}"
    local fatal first warning second
    fatal=$(wait_window "Fatal Error!")
    press_key "$fatal" Return
    first=$(wait_window "$progress")
    press_key "$first" Return
    warning=$(wait_window "Error!")
    press_key "$warning" Return
    wait_mapped_count 5
    second=$(windows_titled "$progress" | grep -vx "$first")
    CHAIN=("$second" "$warning" "$first" "$fatal" "$MAIN")
}

# Sends the signal(s) and checks that the windows went innermost first and
# the program ended with status 0.
end_by() {
    local what="SIG$*" order expected=() id watch_status=0
    # Each watcher writes to a file of its own, made empty before it starts:
    # the shell truncates a file named after & only once the background job
    # runs, and a "ready" left by the watcher before would let the signal go
    # before this one watches, so that it missed the first windows to go.
    order=$(mktemp -p "$XDG_RUNTIME_DIR" order.XXXXXX)
    "$watcher" "${CHAIN[@]}" >"$order" &
    local watch=$!
    watching() {
        [[ $(head -n1 "$order") == ready ]] && return 0
        kill -0 "$watch" 2>/dev/null || fail "$what: the window watcher ended before it watched: $(cat "$order")"
        return 1
    }
    retry watching || fail "$what: the window watcher did not start watching: $(cat "$order")"
    for signal in "$@"; do kill -"$signal" "$PROGRAM_PID"; done
    wait_exit
    wait "$watch" || watch_status=$?
    [[ $EXIT_STATUS == 0 ]] || fail "$what: exit status $EXIT_STATUS"
    for id in "${CHAIN[@]}"; do expected+=("$(printf '0x%x' "$id")"); done
    local seen
    seen=$(sed -n '2,$p' "$order" | cut -d' ' -f2 | paste -sd' ')
    [[ $seen == "${expected[*]}" ]] || fail "$what: the windows went as $(sed -n '2,$p' "$order" | paste -sd,)" \
        "(watcher status $watch_status), innermost first is ${expected[*]}"
}

start_desktop

for signal in TERM INT HUP; do
    start_program "${run[@]}"
    open_chain
    end_by "$signal"
    echo "ok: SIG$signal with five windows open: closed innermost first, status 0"

    start_program "${run[@]}"
    CHAIN=("$MAIN")
    end_by "$signal"
    echo "ok: SIG$signal with the dial-up window alone: status 0"
done

# A second signal while the windows unwind changes nothing.
start_program "${run[@]}"
open_chain
end_by TERM TERM INT
echo "ok: three signals at once: closed innermost first, status 0"

# SIGQUIT is left to its default: the program is killed by it.
start_program "${run[@]}"
kill -QUIT "$PROGRAM_PID"
wait_exit
[[ $EXIT_STATUS == $((128 + 3)) ]] || fail "SIGQUIT: exit status $EXIT_STATUS, expected 131"
echo "ok: SIGQUIT keeps its default"

# Started with SIGHUP ignored, as nohup starts a program, it keeps it ignored.
start_program env --ignore-signal=HUP "$program"
kill -HUP "$PROGRAM_PID"
holds_for 1 "a program started with SIGHUP ignored runs on after SIGHUP with its window" mapped_count_is 1
CHAIN=("$MAIN")
end_by TERM
echo "ok: a program started with SIGHUP ignored keeps it ignored, and SIGTERM still ends it"

# The X server goes away under the open chain: the program ends promptly
# with status 1, killed by nothing. Under the leak checker: the toolkit ends
# the program from inside its event reader, past its own teardown, and the
# desktop fonts' fontconfig patterns it holds are never released; that
# run alone leaves them out.
if [[ -n ${LSAN_OPTIONS:-} ]]; then
    lost=$XDG_RUNTIME_DIR/lsan-display-lost.supp
    { cat "$(dirname "$0")/../lsan.supp"; echo 'leak:libfontconfig.so'; } >"$lost"
    run=(env "LSAN_OPTIONS=$LSAN_OPTIONS:suppressions=$lost" "${run[@]}")
fi
start_program "${run[@]}"
open_chain
kill_display_under_program "$XVFB_PID"
echo "ok: the X server killed under five windows: status 1 after $ELAPSED ms"
