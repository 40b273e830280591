# The desktop of the end-to-end tests, which the benchmark and the
# screenshot of scripts/run.sh use too: a private X display (no network
# listener) with a window manager, a Wayland session or weston, the program
# under test, and a few checks as a user would make them. Source this file;
# it sources the parts beside it, which define start_desktop, start_program
# and the helpers, and leaves the shell's options to the caller (the tests
# set -euo pipefail). The waits last a few seconds; a program run under a
# slow tool (such as valgrind) gets PATIENCE times as long.
PATIENCE=${PATIENCE:-1}

source "$(dirname "${BASH_SOURCE[0]}")/exit-hooks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/waits.sh"
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland-session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/weston.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/window-queries.sh"
source "$(dirname "${BASH_SOURCE[0]}")/pointer-and-keys.sh"
source "$(dirname "${BASH_SOURCE[0]}")/pictures.sh"
