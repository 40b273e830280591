#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --program build

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec build/zakhod
fi

# No desktop to show the window on: run it on a private virtual display and
# take a picture of it instead. Nothing listens on the network.
shot=build/zakhod-screenshot.png
echo "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set)."
echo "Starting the program on a virtual display to take a screenshot of it..."
scripts/virtual-display.sh "$shot"
echo "Screenshot of the main window saved: $PWD/$shot"
echo "To use the program itself, run scripts/run.sh on a machine with a desktop, or log in"
echo "to this machine with 'ssh -X' from one: the window then opens on your desktop."
