#!/usr/bin/env bash
# Builds the program for 64-bit Windows on Debian 12: build-windows/zakhod.exe,
# one executable that needs nothing beside Windows' own libraries.
#
# It installs Debian's MinGW-w64 compilers and Wine, and the first time builds
# the toolkit (from Debian's own qtbase sources) and libjpeg-turbo for Windows
# into a cache outside the clone; later runs reuse the cache and only build
# the program. The cache is ${XDG_CACHE_HOME:-~/.cache}/zakhod-windows unless
# ZAKHOD_WINDOWS_CACHE names another folder; JOBS sets the parallel jobs.
# Usage: scripts/windows.sh [BUILD_FOLDER]   (build-windows unless named)
set -euo pipefail
cd "$(dirname "$0")/.."

cache=${ZAKHOD_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zakhod-windows}
prefix=$cache/install
jobs=${JOBS:-$(nproc)}
toolchain=$PWD/scripts/windows-toolchain.cmake
build_dir=${1:-build-windows}

source scripts/packages.sh

# The long compiles give way to whatever else the machine is doing.
nicely() { nice -n 19 "$@"; }

# Host Qt provides the code generators (moc, rcc, uic) the cross build runs;
# Wine, Xvfb and the X tools are what the Windows test runs the program with.
packages=(cmake ninja-build pkg-config dpkg-dev xz-utils perl qt6-base-dev
          g++-mingw-w64-x86-64-posix mingw-w64-tools nasm
          fonts-wine fonts-liberation2 fonts-dejavu-core fonttools qt6-translations-l10n
          wine wine64 xvfb openbox xdotool x11-utils imagemagick)
install_missing "${packages[@]}"

# Debian builds no Qt for Windows, but its source packages of qtbase and
# libjpeg-turbo are the same code the Linux build links, so those are built.
mkdir -p "$cache/src" "$prefix"
qt_source=$(debian_source qt6-base "$cache/src")
jpeg_source=$(debian_source libjpeg-turbo "$cache/src")

cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release)

# Each library is built once; the stamp names the source it was built from.
if [[ $(cat "$prefix/libjpeg-turbo.built" 2>/dev/null) != "$jpeg_source" ]]; then
    echo "Building libjpeg-turbo for Windows from $jpeg_source"
    rm -rf "$cache/build/libjpeg-turbo"
    cmake -S "$jpeg_source" -B "$cache/build/libjpeg-turbo" "${cross[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON > /dev/null
    nicely cmake --build "$cache/build/libjpeg-turbo" -j"$jobs"
    cmake --install "$cache/build/libjpeg-turbo" > /dev/null
    rm -rf "$cache/build/libjpeg-turbo"
    echo "$jpeg_source" > "$prefix/libjpeg-turbo.built"
fi

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
host_qt=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake)
if [[ $(cat "$prefix/qtbase.built" 2>/dev/null) != "$qt_source" ]]; then
    echo "Building Qt for Windows from $qt_source (the first time takes half an hour or more)"
    # Static, with the C and C++ runtimes linked in, so zakhod.exe stands
    # alone. Only the modules the program uses, with the toolkit's own copies
    # of the libraries Windows lacks. Debian's source leaves out the header of
    # the Wintab interface, so graphics tablets are not supported: the
    # program takes no tablet input. OpenGL is turned off as configure's
    # -no-opengl does it: FEATURE_opengl=OFF alone leaves Windows' dynamic
    # OpenGL on, and the platform plug-in then fails to compile.
    rm -rf "$prefix/qtbase.built"
    cmake -S "$qt_source" -B "$cache/build/qtbase" "${cross[@]}" "${host_qt[@]}" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DZAKHOD_WINDOWS_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DFEATURE_static_runtime=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_doubleconversion=OFF > "$cache/qtbase-configure.log"
    nicely cmake --build "$cache/build/qtbase" -j"$jobs"
    cmake --install "$cache/build/qtbase" > /dev/null
    # The build tree is over 2 GB and not needed once installed.
    rm -rf "$cache/build/qtbase"
    echo "$qt_source" > "$prefix/qtbase.built"
fi

# The target's own pkg-config, or the build machine's libxcb would be found;
# -static also links in libgcc and the C++ runtime, and -s strips the result.
cmake -S . -B "$build_dir" "${cross[@]}" "${host_qt[@]}" \
    -DZAKHOD_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DPKG_CONFIG_EXECUTABLE=/usr/bin/x86_64-w64-mingw32-pkg-config \
    -DCMAKE_EXE_LINKER_FLAGS="-static -s" > /dev/null
nicely cmake --build "$build_dir" -j"$jobs" --target zakhod
echo "Built $PWD/$build_dir/zakhod.exe"
