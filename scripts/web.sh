#!/usr/bin/env bash
# Builds the program for WebAssembly on Debian 12: a static web page in
# build-web/page/ (index.html, its script zakhod-page.js, the program's
# zakhod.js and zakhod.wasm, and the icon) that any web server can serve.
#
# It installs Debian's emscripten and the tools the build runs, and the first
# time builds the toolkit (Debian's own qtbase source with the patches in
# toolkit-patches/web/) and libjpeg-turbo for WebAssembly into a cache
# outside the clone; later runs reuse the cache and only build the program.
# The cache is ${XDG_CACHE_HOME:-~/.cache}/zakhod-web unless ZAKHOD_WEB_CACHE
# names another folder; JOBS sets the parallel jobs. The page's link preview
# names its picture by a relative address unless the page's own address is
# given (messengers want an absolute one): --url https://example.org/zakhod/
# Usage: scripts/web.sh [--url PAGE_ADDRESS] [BUILD_FOLDER]   (build-web unless named)
set -euo pipefail
cd "$(dirname "$0")/.."

page_url=
if [[ ${1:-} == --url ]]; then
    page_url=${2:?usage: scripts/web.sh [--url PAGE_ADDRESS] [BUILD_FOLDER]}
    shift 2
fi

cache=${ZAKHOD_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zakhod-web}
prefix=$cache/install
jobs=${JOBS:-$(nproc)}
build_dir=${1:-build-web}

source scripts/packages.sh

# The long compiles give way to whatever else the machine is doing.
nicely() { nice -n 19 "$@"; }

# Host Qt provides the code generators (moc, rcc) the build runs; the fonts
# and the translation are built into the program as on the desktop. The
# page's tests walk it in Debian's Chromium and in its Firefox ESR (in a
# window on an Xvfb display), driven from node.
packages=(emscripten cmake ninja-build dpkg-dev xz-utils perl python3 qt6-base-dev
          fonts-wine fonts-liberation2 fonts-dejavu-core fonttools qt6-translations-l10n chromium
          firefox-esr xvfb webkit2gtk-driver xdotool)
# The page is compressed ahead for the server, and the tests and the page's
# benchmark serve it through nginx with the shipped site configuration.
packages+=(brotli gzip nginx libnginx-mod-http-brotli-static)
# The page's pictures are drawn by the program itself in Chromium, through
# the tests' node modules; the icons are its own drawn larger.
packages+=(optipng imagemagick)
command -v npm > /dev/null || packages+=(npm)
install_missing "${packages[@]}"

# Emscripten's tools are node scripts that need Debian's node modules, which
# a node from elsewhere does not look for.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# Qt's configure looks for emscripten in an SDK folder ($EMSDK) laid out as
# the upstream SDK is; Debian installs it elsewhere, so a stand-in points there.
export EMSDK=$cache/emsdk
mkdir -p "$EMSDK/upstream/emscripten" "$cache/src" "$prefix"
ln -sfn /usr/bin/emcc "$EMSDK/upstream/emscripten/emcc"
ln -sfn /usr/share/emscripten/cmake "$EMSDK/upstream/emscripten/cmake"
echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" > "$EMSDK/.emscripten"

jpeg_source=$(debian_source libjpeg-turbo "$cache/src")
# The toolkit's source is patched, so it is kept apart from the pristine one.
qt_pristine=$(debian_source qt6-base "$cache/src")
patches=(toolkit-patches/web/*.patch)
# Static, as the platform requires; asyncify lets a modal window's own
# event loop wait for the browser inside a handler, which is how every
# modal window of the program runs. Only Core, Gui and Widgets; OpenGL
# stays, as Widgets draw through WebGL on this platform. The program
# decodes its pictures itself, so no image format plug-ins; optimized for
# size (-Oz, by qtbase-smallest-code.patch), as the download is the page's
# weight. What the program does not use is left out of the
# toolkit: the widgets and dialogs it shows none of, style sheets, the
# Windows style (it draws on Fusion), settings and XML, the MIME database
# (a third of a megabyte packed), PNG and the style images only PNG can
# read, and drawing into images of more than eight bits a channel;
# whatever of them the toolkit would link in anyway is weight in the
# download.
qt_switches=(-xplatform wasm-emscripten -prefix "$prefix" -release -static -optimize-size
    -device-option QT_EMSCRIPTEN_ASYNCIFY=1 -qt-host-path /usr -nomake examples -nomake tests
    -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-xml
    -no-feature-testlib -no-feature-printsupport -no-dbus -no-feature-pdf
    -no-feature-jpeg -no-feature-gif -no-feature-ico
    -no-feature-movie -no-feature-textodfwriter -no-feature-textmarkdownreader
    -no-feature-textmarkdownwriter
    -no-feature-graphicsview -no-feature-graphicseffect -no-feature-filedialog
    -no-feature-fscompleter -no-feature-fontdialog -no-feature-colordialog -no-feature-inputdialog
    -no-feature-progressdialog -no-feature-errormessage -no-feature-wizard
    -no-feature-dockwidget -no-feature-statusbar
    -no-feature-mdiarea -no-feature-tabwidget -no-feature-tabbar -no-feature-toolbox -no-feature-splitter
    -no-feature-treeview -no-feature-treewidget -no-feature-tableview -no-feature-tablewidget
    -no-feature-columnview -no-feature-listwidget -no-feature-undoview -no-feature-undocommand
    -no-feature-undostack -no-feature-undogroup -no-feature-datetimeedit -no-feature-calendarwidget
    -no-feature-fontcombobox -no-feature-keysequenceedit -no-feature-lcdnumber -no-feature-dial
    -no-feature-commandlinkbutton -no-feature-splashscreen -no-feature-syntaxhighlighter
    -no-feature-textbrowser -no-feature-datawidgetmapper -no-feature-systemtrayicon
    -no-feature-whatsthis -no-feature-statustip -no-feature-sizegrip -no-feature-style-windows
    -no-feature-style-stylesheet -no-feature-gestures -no-feature-sha3-fast -no-feature-settings
    -no-feature-sessionmanager -no-feature-scroller -no-feature-tabletevent -no-feature-effects
    -no-feature-xmlstreamreader -no-feature-xmlstreamwriter -no-feature-xmlstream
    -no-feature-islamiccivilcalendar -no-feature-jalalicalendar -no-feature-hijricalendar
    -no-feature-completer -no-feature-imageformat_bmp
    -no-feature-imageformat_ppm -no-feature-imageformat_xbm -no-feature-picture
    -no-feature-sortfilterproxymodel -no-feature-identityproxymodel -no-feature-concatenatetablesproxymodel
    -no-feature-transposeproxymodel -no-feature-desktopservices
    -no-feature-mimetype-database -no-feature-png -no-feature-raster-64bit -no-feature-raster-fp)
qt_stamp="$qt_pristine $( (cat "${patches[@]}"; echo "${qt_switches[*]}") | sha256sum | cut -c1-16)"

cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release)

# Each library is built once; the stamp names the source it was built from.
# CMake's size checks misread emscripten's output, so the sizes of
# WebAssembly's 32-bit size_t and long are given.
if [[ $(cat "$prefix/libjpeg-turbo.built" 2>/dev/null) != "$jpeg_source" ]]; then
    echo "Building libjpeg-turbo for WebAssembly from $jpeg_source"
    rm -rf "$cache/build/libjpeg-turbo"
    cmake -S "$jpeg_source" -B "$cache/build/libjpeg-turbo" "${cross[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 > /dev/null
    nicely cmake --build "$cache/build/libjpeg-turbo" -j"$jobs"
    cmake --install "$cache/build/libjpeg-turbo" > /dev/null
    rm -rf "$cache/build/libjpeg-turbo"
    echo "$jpeg_source" > "$prefix/libjpeg-turbo.built"
fi

if [[ $(cat "$prefix/qtbase.built" 2>/dev/null) != "$qt_stamp" ]]; then
    qt_source=$cache/src/qtbase-patched
    # A build interrupted with the same patches goes on where it stopped.
    # New patches are applied to a fresh copy of the source and the build
    # tree is kept: the files any patch touches, now or before, are marked
    # changed, so only they are compiled again.
    if [[ $(cat "$qt_source.patched" 2>/dev/null) != "$qt_stamp" ]]; then
        echo "Copying $qt_pristine and applying ${patches[*]}"
        touched=$(cat "$qt_source.files" 2>/dev/null || true)
        rm -rf "$qt_source" "$qt_source.patched"
        cp -a "$qt_pristine" "$qt_source"
        for patch in "${patches[@]}"; do
            patch -d "$qt_source" -p1 --quiet < "$patch"
        done
        touched=$(printf '%s\n' "$touched" $(sed -n 's|^+++ b/\([^[:space:]]*\).*|\1|p' "${patches[@]}") | sort -u | sed '/^$/d')
        (cd "$qt_source" && xargs -r touch <<< "$touched")
        echo "$touched" > "$qt_source.files"
        echo "$qt_stamp" > "$qt_source.patched"
    fi
    echo "Building Qt for WebAssembly from $qt_source (the first time takes about 45 minutes on two cores)"
    # Configured once for these switches: later changes to the toolkit's
    # own build files are picked up by the build itself. New switches take a
    # fresh build folder, as configuring again in the old one keeps the
    # features it had.
    if [[ $(cat "$cache/build/qtbase/zakhod-switches" 2>/dev/null) != "${qt_switches[*]}" ]]; then
        rm -rf "$cache/build/qtbase"
        mkdir -p "$cache/build/qtbase"
        (cd "$cache/build/qtbase" && "$qt_source/configure" "${qt_switches[@]}" \
            -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
               -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
            > "$cache/qtbase-configure.log" 2>&1) \
            || { tail -n 30 "$cache/qtbase-configure.log"; exit 1; }
        echo "${qt_switches[*]}" > "$cache/build/qtbase/zakhod-switches"
    fi
    nicely cmake --build "$cache/build/qtbase" -j"$jobs"
    cmake --install "$cache/build/qtbase" > /dev/null
    echo "$qt_stamp" > "$prefix/qtbase.built"
fi

# compress_page FOLDER writes NAME.br (brotli -q 11) and NAME.gz (gzip -9)
# beside each file of the page that compresses, for a server to send as they
# are (nginx's gzip_static and brotli_static: packaging/web/nginx-site.conf);
# pictures are, but for the bitmaps the program fetches. A copy carries its file's time, so one
# whose file has changed since is made again, and one whose file has gone is
# removed, whichever step before put the files there.
compress_page() {
    local copy file brotli_pid
    while IFS= read -r -d '' copy; do
        [[ -f ${copy%.*} ]] || rm -f "$copy"
    done < <(find "$1" -type f \( -name '*.br' -o -name '*.gz' \) -print0)
    while IFS= read -r -d '' file; do
        if [[ ! -f $file.br || $file.br -nt $file || $file.br -ot $file ]]; then
            brotli -q 11 -f -o "$file.br" "$file" &
            brotli_pid=$!
            gzip -9 -n -c "$file" > "$file.gz"
            wait "$brotli_pid"
            touch -r "$file" "$file.br" "$file.gz"
        elif [[ ! -f $file.gz || $file.gz -nt $file || $file.gz -ot $file ]]; then
            gzip -9 -n -c "$file" > "$file.gz"
            touch -r "$file" "$file.gz"
        fi
    done < <(find "$1" -type f \( -iname '*.html' -o -iname '*.htm' -o -iname '*.js' -o -iname '*.mjs' \
                 -o -iname '*.wasm' -o -iname '*.json' -o -iname '*.webmanifest' -o -iname '*.css' \
                 -o -iname '*.svg' -o -iname '*.ico' -o -iname '*.bmp' -o -iname '*.txt' -o -iname '*.xml' -o -iname '*.map' \) -print0)
}

"$prefix/bin/qt-cmake" -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" -DZAKHOD_TESTS=OFF > /dev/null
nicely cmake --build "$build_dir" -j"$jobs" --target zakhod

# The page's own pictures, drawn again whenever the program or the page has
# changed: its first frame at 1, 2 and 3 device pixels to the pixel, the
# link's preview (packaging/web/page-pictures.cjs), and the home screen's
# icons, the program's globe drawn pixel for pixel six and sixteen times as
# large. index.html and the service worker are written around them.
page=$build_dir/page
pictures=$build_dir/page-pictures
# The page carries the licences of what its module carries, with a page of
# its own listing them (packaging/licenses.list).
source scripts/licences.sh
copy_licences web "$page" "$qt_pristine" "$jpeg_source" > "$build_dir/licences.txt"
finish_page() {
    python3 packaging/web/finish-page.py packaging/web "$page" "$pictures" "$build_dir/licences.txt" ${page_url:+"$page_url"}
}
finish_page
pictures_stamp=$(cat "$page/zakhod.wasm" "$page/zakhod.js" packaging/web/page-pictures.cjs packaging/web/index.html \
                     packaging/web/zakhod-page.js pictures/globe.ico | sha256sum | cut -c1-16)
if [[ $(cat "$pictures/stamp" 2>/dev/null) != "$pictures_stamp" ]]; then
    echo "Drawing the page's pictures with the program"
    modules=$cache/node
    if ! cmp -s tests/web/package-lock.json "$modules/package-lock.json" || [[ ! -d $modules/node_modules ]]; then
        mkdir -p "$modules"
        cp tests/web/package.json tests/web/package-lock.json "$modules/"
        (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    fi
    rm -rf "$pictures"
    NODE_PATH=$modules/node_modules node packaging/web/page-pictures.cjs "$page" "$pictures"
    convert 'pictures/globe.ico[0]' -sample 600% "$pictures/icon-192.png"
    convert 'pictures/globe.ico[0]' -sample 1600% "$pictures/icon-512.png"
    optipng -quiet -o5 -strip all "$pictures"/*.png
    echo "$pictures_stamp" > "$pictures/stamp"
    finish_page
fi
compress_page "$page"
echo "Built the page in $PWD/$build_dir/page"
