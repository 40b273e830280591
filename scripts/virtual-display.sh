#!/usr/bin/env bash
# Runs the program on a private Xvfb display under openbox.
#   virtual-display.sh screenshot FILE   saves a picture of the main window's screen
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?mode}
out=${2:?file}

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $program $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
build/zakhod &
program=$!
timeout 20 xdotool search --sync --onlyvisible --name 'Заход к провайдеру' >/dev/null
sleep 0.5
case "$mode" in
    screenshot) import -window root "$out" ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
