# Bounded waits: a check polled until it holds (retry), or polled for a
# stated time to show that it keeps holding (holds_for). Both last PATIENCE
# times as long for a program run under a slow tool.

# Microseconds since the epoch.
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# Runs a check until it holds, for up to five seconds (times PATIENCE);
# fails (returns 1) if it never does.
retry() {
    local deadline=$(( $(now_us) + 5000000 * PATIENCE ))
    until "$@"; do
        (( $(now_us) < deadline )) || return 1
        sleep 0.05
    done
}

# Runs a check over and over for SECONDS seconds (times PATIENCE) and fails
# at the first moment it does not hold, saying what broke and when:
# holds_for SECONDS WHAT COMMAND... It is for what must not happen; a check
# made once after a pause would pass while the program is on its way to it.
# A check may set SEEN to what it saw instead.
holds_for() {
    local what=$2 started limit now
    limit=$(awk -v s="$1" -v p="$PATIENCE" 'BEGIN { printf "%d", s * p * 1000000 }')
    shift 2
    started=$(now_us)
    while :; do
        SEEN=
        now=$(now_us)
        "$@" || fail "$what: no longer so after $(( (now - started) / 1000 )) ms${SEEN:+: $SEEN}"
        (( now - started < limit )) || return 0
        sleep 0.05
    done
}
