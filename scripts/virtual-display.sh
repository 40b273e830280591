#!/usr/bin/env bash
# Runs the program on a private Xvfb display under openbox and saves a
# picture of its main window: virtual-display.sh FILE
set -euo pipefail
source "$(dirname "$0")/../tests/desktop/all.sh"
out=${1:?file}
start_desktop
start_program "$(dirname "$0")/../build/zakhod"
wait_drawn "$MAIN"
import -window "$MAIN" -frame "$out"
