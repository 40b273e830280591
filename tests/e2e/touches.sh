#!/usr/bin/env bash
# What the program touches while every window is opened once (walk.sh),
# traced with strace -f, with an empty home and empty XDG folders: no file
# opened for writing but /dev/null, no socket bound or listening, no IP
# socket, nothing made under the home folder. Processes the toolkit starts
# (such as dbus-launch when there is no session bus) are other programs and
# are left out from their exec on.
# Usage: touches.sh ZAKHOD
set -euo pipefail
program=$(readlink -f "${1:?program}")
here=$(dirname "$0")
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/config" "$scratch/cache" "$scratch/data" "$scratch/state"
trace=$scratch/trace

PATIENCE=3 bash "$here/walk.sh" env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" \
    strace -f -qq -s 256 -o "$trace" -e trace=%file,%network,%process "$program"

# The program's own lines: a process that successfully execs another
# program, and every process it starts after that, are dropped from then on.
awk -v program="$program" '
    { pid = $1 }
    pid in other { next }
    /execve\(/ && / = 0$/ && index($0, "execve(\"" program "\"") == 0 { other[pid] = 1; next }
    /^[0-9]+ (clone|clone3|fork|vfork)\(/ && match($0, /= [0-9]+$/) {
        if (pid in other) other[substr($0, RSTART + 2)] = 1 }
    { print }' "$trace" >"$scratch/own"
[[ -s $scratch/own ]] || fail "the trace is empty"

problems=$scratch/problems
{
    grep -E '(open|openat|openat2|creat)\(' "$scratch/own" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(' \
        | grep -v '"/dev/null"' | sed 's/^/written: /' || true
    grep -E '^[0-9]+ (bind|listen)\(' "$scratch/own" | sed 's/^/listening: /' || true
    grep -E '^[0-9]+ socket\(AF_INET6?,' "$scratch/own" | sed 's/^/IP socket: /' || true
    for folder in home config cache data state; do
        find "$scratch/$folder" -mindepth 1 | sed "s|^|made under $folder: |"
    done
} >"$problems"
if [[ -s $problems ]]; then
    cat "$problems" >&2
    fail "the program touched what it should not"
fi
echo "ok: $(wc -l <"$scratch/own") calls traced; nothing written, no socket bound or listening, no IP socket, nothing under the home or XDG folders"
echo "read, by folder:"
grep -E 'open(at)?\(.* = [0-9]+$' "$scratch/own" | grep -oE '"/[^"]*"' | tr -d '"' \
    | awk -F/ '{ print "/" $2 "/" $3 "/" $4 }' | sort | uniq -c | sort -rn | head -n 15
