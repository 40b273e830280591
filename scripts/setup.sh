#!/usr/bin/env bash
# Installs what the build needs (and, with --tests, what the tests need) on
# Debian 12, then configures and builds into the given folder.
# With --program it builds the program alone, without the tests, the
# benchmark and the tools that draw the pictures.
# Usage: scripts/setup.sh [--tests] [--sanitize] [--program] [--build] BUILD_DIR
# The options and the build folder come in any order; the build folder may
# be named with --build.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/setup.sh [--tests] [--sanitize] [--program] [--build] BUILD_DIR" >&2
    exit 2
}
tests=0
sanitize=0
program=0
build_dir=
set_build_dir() {
    [[ -n $1 ]] || { echo "setup.sh: the build folder is empty" >&2; usage; }
    [[ -z $build_dir ]] || { echo "setup.sh: two build folders, $build_dir and $1" >&2; usage; }
    build_dir=$1
}
while [[ $# -gt 0 ]]; do
    case "$1" in
        --tests) tests=1 ;;
        --sanitize) sanitize=1 ;;
        --program) program=1 ;;
        --build) [[ $# -ge 2 ]] || usage; set_build_dir "$2"; shift ;;
        --build=*) set_build_dir "${1#--build=}" ;;
        -h|--help) usage ;;
        -*) echo "setup.sh: unknown option $1" >&2; usage ;;
        *) set_build_dir "$1" ;;
    esac
    shift
done
[[ -n $build_dir ]] || { echo "setup.sh: no build folder given" >&2; usage; }

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n qt6-wayland qt6-base-private-dev libgl-dev libjpeg62-turbo-dev libxcb1-dev libfontconfig-dev libx11-dev
          fonts-wine fonts-liberation2 fonts-dejavu-core fonttools xvfb openbox xdotool x11-utils imagemagick
          dpkg-dev file)  # cpack -G DEB works out the package's dependencies with these two
if [[ $tests == 1 ]]; then
    packages+=(binutils-mingw-w64-i686 desktop-file-utils appstream libxml2-utils hyperfine valgrind time lintian
              weston dbus-daemon at-spi2-core libglib2.0-bin strace
              fonts-wqy-microhei  # a desktop font with Chinese, which the built-in faces lack
              # The window managers the program is tried under; KWin draws no
              # frame without a decoration, and xfwm4 reads its settings from
              # xfconfd on the session bus.
              mutter metacity kwin-x11 kwin-style-breeze xfwm4 xfconf icewm
              wmctrl  # sends the close command a task bar sends
              x11-xserver-utils  # xrandr: the monitors, and the screen's size changed
              # The Wayland sessions: their compositors' X display, KWin's
              # own, setcap to take off a file capability a machine may refuse
              # (the KDE session's script says when), and the remote-desktop
              # pointer of GNOME's session.
              xwayland kwin-wayland libcap2-bin python3-gi gir1.2-glib-2.0)
fi

if [[ $sanitize == 1 ]]; then
    # The sanitizer build is made by clang, which brings libFuzzer for the fuzz tests.
    packages+=(clang libclang-rt-14-dev)
fi

source scripts/packages.sh
install_missing "${packages[@]}"

# The sanitizer build is made with CMake's default generator (Make), the
# other with Ninja, so that the tree stays buildable both ways. A folder
# configured before with the other one is configured afresh.
generator=Ninja
[[ $sanitize == 1 ]] && generator="Unix Makefiles"
if [[ -f $build_dir/CMakeCache.txt ]] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$build_dir/CMakeCache.txt"; then
    rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
fi
flags=(-G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAKHOD_TESTS=$((program ? 0 : 1)))
[[ $sanitize == 1 ]] && flags+=(-DZAKHOD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++)
cmake -S . -B "$build_dir" "${flags[@]}" > /dev/null
targets=()
[[ $program == 1 ]] && targets=(--target zakhod)
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
