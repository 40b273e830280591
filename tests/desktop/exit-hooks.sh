# How a script of the end-to-end tests fails, and what runs when it exits:
# the displays register their own stops with on_exit, and stop_child ends
# what they started.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Commands run when the script exits, the last one given first. The
# displays below register their own stop here, so a script adds its
# clean-up with on_exit rather than replacing the EXIT trap; an EXIT trap
# the script set before becomes the first of them. A command that fails
# makes a passing script fail.
EXIT_HOOKS=()
on_exit() {
    local earlier
    if [[ ${#EXIT_HOOKS[@]} == 0 ]]; then
        earlier=$(trap -p EXIT)
        if [[ -n $earlier ]]; then
            eval "earlier=($earlier)"   # trap -- 'COMMAND' EXIT
            EXIT_HOOKS+=("${earlier[2]}")
        fi
    fi
    EXIT_HOOKS+=("$1")
    trap run_exit_hooks EXIT
}

run_exit_hooks() {
    local status=$? i
    trap - EXIT
    for ((i = ${#EXIT_HOOKS[@]} - 1; i >= 0; i--)); do
        eval "${EXIT_HOOKS[i]}" || { ((status)) || status=1; }
    done
    exit "$status"
}

# Asks a child process of the script to end, and ends it should it not have
# within five seconds (a compositor that hangs on its way out, say).
stop_child() {
    kill "$1" 2>/dev/null || return 0
    ( sleep 5; kill -9 "$1" 2>/dev/null ) &
    local watchdog=$!
    wait "$1" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
}
