#!/usr/bin/env bash
# Installs what the build needs (and, with --tests, what the tests need) on
# Debian 12, then configures and builds into the given folder.
# With --program it builds the program alone, without the tests, the
# benchmark and the tools that draw the pictures.
# Usage: scripts/setup.sh [--tests] [--sanitize] [--program] BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."

tests=0
sanitize=0
program=0
while [[ $# -gt 1 ]]; do
    case "$1" in
        --tests) tests=1 ;;
        --sanitize) sanitize=1 ;;
        --program) program=1 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
build_dir=${1:?build folder}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n qt6-wayland libgl-dev libjpeg62-turbo-dev libxcb1-dev libfontconfig-dev libx11-dev
          fonts-wine fonts-liberation2 fonts-dejavu-core xvfb openbox xdotool x11-utils imagemagick
          dpkg-dev file)  # cpack -G DEB works out the package's dependencies with these two
if [[ $tests == 1 ]]; then
    packages+=(binutils-mingw-w64-i686 desktop-file-utils appstream libxml2-utils hyperfine valgrind time lintian
              weston dbus-daemon at-spi2-core libglib2.0-bin strace
              # The window managers the program is tried under; KWin draws no
              # frame without a decoration, and xfwm4 reads its settings from
              # xfconfd on the session bus.
              mutter metacity kwin-x11 kwin-style-breeze xfwm4 xfconf icewm
              wmctrl)  # sends the close command a task bar sends
fi

if [[ $sanitize == 1 ]]; then
    # The sanitizer build is made by clang, which brings libFuzzer for the fuzz tests.
    packages+=(clang libclang-rt-14-dev)
fi

source scripts/packages.sh
install_missing "${packages[@]}"

flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[[ $sanitize == 1 ]] && flags+=(-DZAKHOD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++)
cmake -S . -B "$build_dir" "${flags[@]}" > /dev/null
targets=()
[[ $program == 1 ]] && targets=(--target zakhod)
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
