#!/usr/bin/env bash
# Started where there is no desktop to show a window on, the program says so
# in two lines of its own and ends with status 1: no abort, no core file.
# Asked for its help or its version, it answers there, with status 0.
# Usage: no-display.sh ZAKHOD VERSION
set -euo pipefail
program=${1:?program}
version=${2:?version}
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
    "a Wayland session with neither display answering|XDG_SESSION_TYPE=wayland DISPLAY=:$free|could not reach the X display \":$free\" nor the Wayland display \"wayland-0\""
)
for row in "${cases[@]}"; do
    IFS='|' read -r name setting expected <<<"$row"
    status=0
    # Cores, where the system writes them as files, would land here.
    (cd "$scratch" && ulimit -c unlimited &&
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$scratch/runtime" \
            $setting "$program" >"$scratch/out" 2>"$scratch/err") || status=$?
    [[ $status == 1 ]] || fail "$name: exit status $status, expected 1; it said: $(cat "$scratch/err")"
    [[ ! -s $scratch/out ]] || fail "$name: wrote to stdout: $(cat "$scratch/out")"
    mapfile -t lines <"$scratch/err"
    [[ ${#lines[@]} == 2 ]] || fail "$name: ${#lines[@]} lines on stderr, expected 2: $(cat "$scratch/err")"
    [[ ${lines[0]} == "zakhod: $expected." ]] || fail "$name: first line '${lines[0]}', expected 'zakhod: $expected.'"
    [[ ${lines[1]} == *"needs a desktop"* ]] || fail "$name: second line '${lines[1]}'"
    compgen -G "$scratch/core*" >/dev/null && fail "$name: a core file was left"
    echo "ok: $name: status 1, '${lines[0]}'"
done

# What a command-line program answers, without a display.
answer() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$scratch/runtime" \
        "$program" "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
    [[ $status == 0 && ! -s $scratch/err ]] || fail "$*: status $status, stderr: $(cat "$scratch/err")"
}
for option in --version -v; do
    answer "$option"
    [[ $(cat "$scratch/out") == "zakhod $version" ]] || fail "$option said: $(cat "$scratch/out")"
done
echo "ok: --version and -v print 'zakhod $version' with no display"
for option in --help -h; do
    answer -style fusion "$option"
    for said in "Usage: " "-h, --help" "-v, --version" "--platform <name>" "xcb" "wayland" "--display <name>" "zakhod(6)"; do
        grep -qF -- "$said" "$scratch/out" || fail "$option: the help does not say '$said': $(cat "$scratch/out")"
    done
done
echo "ok: --help and -h list the options, the choice of display among them, with no display"
