# The program under test: started, watched while it runs, and waited for
# as it ends.

# Starts the program (the command given, which execs it) and waits for its
# main window; sets PROGRAM_PID and MAIN.
start_program() {
    # What it says on standard error still reaches the test's output, and
    # PROGRAM_ERRORS for the checks that read it.
    PROGRAM_ERRORS=$XDG_RUNTIME_DIR/program-errors
    "$@" 2> >(tee -a "$PROGRAM_ERRORS" >&2) &
    PROGRAM_PID=$!
    MAIN=$(timeout $((20 * PATIENCE)) xdotool search --sync --onlyvisible --pid "$PROGRAM_PID" --name 'Заход к провайдеру' | head -n1) \
        || fail "the dial-up window did not appear"
}

# Whether the program is still running (a process that has ended but not
# yet been reaped counts as ended).
program_running() {
    kill -0 "$PROGRAM_PID" 2>/dev/null && [[ $(ps -o stat= -p "$PROGRAM_PID") != Z* ]] && return 0
    SEEN="the program ended"
    return 1
}

# Waits for the program to end; sets EXIT_STATUS.
wait_exit() {
    for _ in $(seq $((200 * PATIENCE))); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program did not end"
    EXIT_STATUS=0
    wait "$PROGRAM_PID" || EXIT_STATUS=$?
    PROGRAM_PID=
}

# Kills the display server (its pid is $1) under the program: the program
# must end within two seconds with status 1, killed by nothing. Sets ELAPSED
# to the milliseconds it took.
kill_display_under_program() {
    kill -KILL "$1"
    local started
    started=$(date +%s%N)
    wait_exit
    ELAPSED=$(( ($(date +%s%N) - started) / 1000000 ))
    [[ $EXIT_STATUS == 1 ]] || fail "display lost: exit status $EXIT_STATUS"
    (( ELAPSED < 2000 )) || fail "display lost: the program took $ELAPSED ms to end"
    # A sanitizer's report on the way out is a fault even where its status
    # is 1 (the sanitizer build gives its reports a status of their own).
    [[ -n ${PROGRAM_ERRORS:-} ]] && holds_for 0.3 "display lost: no sanitizer report" no_sanitizer_report
    return 0
}

# Whether the program's standard error so far holds no sanitizer report.
no_sanitizer_report() {
    local report
    report=$(grep -m3 -E 'Sanitizer|runtime error:' "$PROGRAM_ERRORS" 2>/dev/null) || return 0
    SEEN=$report
    return 1
}
