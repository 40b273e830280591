#!/usr/bin/env bash
# Started where there is no desktop to show a window on, the program says so
# in two lines of its own and ends with status 1: no abort, no core file.
# Usage: no-display.sh ZAKHOD
set -euo pipefail
program=${1:?program}
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
# An X display number nothing answers on.
free=90
while [[ -e /tmp/.X11-unix/X$free || -e /tmp/.X$free-lock ]]; do free=$((free + 1)); done

# case|environment (on top of one with no display at all)|what the first line names
cases=(
    "no display set||no display is set (neither DISPLAY nor WAYLAND_DISPLAY)"
    "an X display nothing answers on|DISPLAY=:$free|could not reach the X display \":$free\""
    "Wayland with no compositor|QT_QPA_PLATFORM=wayland|could not reach the Wayland display \"wayland-0\""
)
for row in "${cases[@]}"; do
    IFS='|' read -r name setting expected <<<"$row"
    status=0
    # Cores, where the system writes them as files, would land here.
    (cd "$scratch" && ulimit -c unlimited &&
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$scratch/runtime" \
            ${setting:+"$setting"} "$program" >"$scratch/out" 2>"$scratch/err") || status=$?
    [[ $status == 1 ]] || fail "$name: exit status $status, expected 1; it said: $(cat "$scratch/err")"
    [[ ! -s $scratch/out ]] || fail "$name: wrote to stdout: $(cat "$scratch/out")"
    mapfile -t lines <"$scratch/err"
    [[ ${#lines[@]} == 2 ]] || fail "$name: ${#lines[@]} lines on stderr, expected 2: $(cat "$scratch/err")"
    [[ ${lines[0]} == "zakhod: $expected." ]] || fail "$name: first line '${lines[0]}', expected 'zakhod: $expected.'"
    [[ ${lines[1]} == *"needs a desktop"* ]] || fail "$name: second line '${lines[1]}'"
    compgen -G "$scratch/core*" >/dev/null && fail "$name: a core file was left"
    echo "ok: $name: status 1, '${lines[0]}'"
done
