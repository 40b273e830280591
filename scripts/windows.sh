#!/usr/bin/env bash
# Builds the program for 64-bit Windows on Debian 12: build-windows/zakhod.exe,
# one executable that needs nothing beside Windows' own libraries, and the
# download for Windows users, build-windows/zakhod-VERSION-windows.zip.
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
qt_pristine=$(debian_source qt6-base "$cache/src")
# The toolkit's source is patched, so it is kept apart from the pristine one:
# the patches of toolkit-patches/windows/, and two of the web build's, which
# apply here as they are (the styles' PNG images, which nothing could read
# without PNG, and FreeType's drivers for faces other than TrueType: every
# face the program draws in is one of its own).
patches=(toolkit-patches/windows/*.patch toolkit-patches/web/qtbase-no-style-images.patch
         toolkit-patches/web/qtbase-truetype-only.patch)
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
# Static, with the C and C++ runtimes linked in, so zakhod.exe stands alone,
# and optimised for size. Only the modules the program uses, with the
# toolkit's own copies of the libraries Windows lacks. Debian's source leaves
# out the header of the Wintab interface, so graphics tablets are not
# supported: the program takes no tablet input. OpenGL is turned off as
# configure's -no-opengl does it: FEATURE_opengl=OFF alone leaves Windows'
# dynamic OpenGL on, and the platform plug-in then fails to compile.
qt_switches=(-DBUILD_SHARED_LIBS=OFF -DFEATURE_static_runtime=ON -DFEATURE_optimize_size=ON
             -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
             -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF -DFEATURE_icu=OFF
             -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
             -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
             -DFEATURE_system_doubleconversion=OFF)
# What the program does not use, as the web build leaves it out
# (scripts/web.sh), but for the settings, which the platform plug-in reads
# the screen's sub-pixel layout with. Both Windows styles go too: the
# program draws with Fusion. As in the web build, no PNG (the program decodes
# its pictures itself, and the platform plug-in draws its drag cursors from
# bitmaps without it) and no drawing into images of more than eight bits a
# channel, which no window asks for.
unused_features=(sql network concurrent xml testlib printsupport pdf jpeg gif ico movie
    textodfwriter textmarkdownreader textmarkdownwriter graphicsview graphicseffect filedialog
    fscompleter fontdialog colordialog inputdialog progressdialog errormessage wizard dockwidget
    statusbar mdiarea tabwidget tabbar toolbox splitter treeview treewidget tableview tablewidget
    columnview listwidget undoview undocommand undostack undogroup datetimeedit calendarwidget
    fontcombobox keysequenceedit lcdnumber dial commandlinkbutton splashscreen syntaxhighlighter
    textbrowser datawidgetmapper systemtrayicon whatsthis statustip sizegrip
    style-windows style-windowsvista style-stylesheet gestures sha3-fast sessionmanager scroller
    tabletevent effects xmlstreamreader xmlstreamwriter xmlstream islamiccivilcalendar
    jalalicalendar hijricalendar completer imageformat_bmp imageformat_ppm imageformat_xbm picture
    sortfilterproxymodel identityproxymodel concatenatetablesproxymodel transposeproxymodel
    desktopservices mimetype timezone png raster-64bit raster-fp)
for feature in "${unused_features[@]}"; do
    qt_switches+=("-DFEATURE_${feature//-/_}=OFF")
done
qt_stamp="$qt_pristine $( (cat "${patches[@]}"; echo "${qt_switches[*]}") | sha256sum | cut -c1-16)"
qt_source=$cache/src/qtbase-patched
if [[ $(cat "$prefix/qtbase.built" 2>/dev/null) != "$qt_stamp" ]]; then
    echo "Building Qt for Windows from $qt_source (the first time takes half an hour or more)"
    # An interrupted build goes on where it stopped; other switches or
    # patches take a fresh copy of the source, a fresh build folder and a
    # fresh installation, as configuring again keeps the features a folder
    # had, and installing leaves files of modules no longer built.
    if [[ $(cat "$cache/build/qtbase/zakhod-stamp" 2>/dev/null) != "$qt_stamp" ]]; then
        echo "Copying $qt_pristine and applying ${patches[*]}"
        rm -rf "$qt_source" "$cache/build/qtbase" "$prefix"/{bin/qt*,doc,include/Qt*,lib/cmake/Qt6*,lib/libQt6*,lib/objects-*} \
               "$prefix"/{lib/metatypes,lib/pkgconfig/Qt6*,libexec,mkspecs,modules,plugins,translations}
        cp -a "$qt_pristine" "$qt_source"
        for patch in "${patches[@]}"; do
            patch -d "$qt_source" -p1 --quiet < "$patch"
        done
        mkdir -p "$cache/build/qtbase"
        cmake -S "$qt_source" -B "$cache/build/qtbase" "${cross[@]}" "${host_qt[@]}" \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DZAKHOD_WINDOWS_PREFIX="$prefix" \
            "${qt_switches[@]}" > "$cache/qtbase-configure.log" 2>&1 \
            || { tail -n 30 "$cache/qtbase-configure.log"; exit 1; }
        echo "$qt_stamp" > "$cache/build/qtbase/zakhod-stamp"
    fi
    rm -f "$prefix/qtbase.built"
    nicely cmake --build "$cache/build/qtbase" -j"$jobs"
    cmake --install "$cache/build/qtbase" > /dev/null
    # The build tree is over 2 GB and not needed once installed.
    rm -rf "$cache/build/qtbase"
    echo "$qt_stamp" > "$prefix/qtbase.built"
fi

# The target's own pkg-config, or the build machine's libxcb would be found;
# -static also links in libgcc and the C++ runtime, and -s strips the result.
# The program is optimised for size, as the toolkit is; the toolkit's
# sections that nothing calls are dropped by the linker (--gc-sections, which
# Qt Core passes on).
# FIXME: link-time optimisation would make the executable smaller still, but
# Debian's MinGW-w64 GCC 12 stops with an internal compiler error
# (binds_to_current_def_p) when it links the program with a toolkit built for it.
cmake -S . -B "$build_dir" "${cross[@]}" "${host_qt[@]}" \
    -DZAKHOD_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DZAKHOD_TESTS=OFF \
    -DPKG_CONFIG_EXECUTABLE=/usr/bin/x86_64-w64-mingw32-pkg-config \
    -DCMAKE_CXX_FLAGS_RELEASE="-Os -DNDEBUG" -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF \
    -DCMAKE_EXE_LINKER_FLAGS="-static -s" > /dev/null
nicely cmake --build "$build_dir" -j"$jobs" --target zakhod
build_dir=$(cd "$build_dir" && pwd)
echo "Built $build_dir/zakhod.exe"

# The download: one folder, zipped, with the executable, the program's
# licence and the licences of what is built into it (packaging/licenses.list),
# and README.txt saying how to start it and which licence covers what.
version=$(sed -n 's/^project(zakhod VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=zakhod-$version-windows
stage=$build_dir/download/$name
rm -rf "$build_dir/download" "$build_dir/$name.zip"
mkdir -p "$stage"
cp "$build_dir/zakhod.exe" "$stage/"
{
    echo "Заход к провайдеру в сети $version, for 64-bit Windows"
    echo
    echo "A joke program: it looks like a dial-up client that logs you on to an"
    echo "internet provider, and dials nothing. It needs no installation and no"
    echo "other files: unpack this folder anywhere and double-click zakhod.exe."
    echo "Its user interface is Russian."
    echo
    echo "zakhod is free software under the GNU General Public License, version 3"
    echo "or later (LICENSE); its source builds this executable with"
    echo "scripts/windows.sh. These files hold the licences of what it carries:"
} > "$stage/README.txt"
source scripts/licences.sh
copy_licences windows "$stage" "$qt_pristine" "$jpeg_source" > "$build_dir/download/licences.txt"
while IFS=$'\t' read -r file what; do
    printf '\n%s\n' "$file" >> "$stage/README.txt"
    fold -s -w 72 <<< "$what" | sed 's/^/    /; s/ *$//' >> "$stage/README.txt"
done < "$build_dir/download/licences.txt"
# Notepad before Windows 10 shows a text without carriage returns on one line.
sed -i 's/$/\r/' "$stage/README.txt"
(cd "$build_dir/download" && cmake -E tar cf "../$name.zip" --format=zip "$name")
echo "Built $build_dir/$name.zip"
