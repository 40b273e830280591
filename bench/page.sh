#!/usr/bin/env bash
# Measures the program's web page as a phone on a mobile network opens it:
# served by nginx with the page's site settings (packaging/web/nginx-site.conf,
# as the page's tests serve it), in Debian's headless Chromium with a phone's
# screen and touch, its processor slowed 4x and its network throttled (Slow 4G,
# 4G and none), beside a plain page of one 100 KB picture and a paragraph
# served alike. Each page folder named is measured in the same runs, so a
# page before a change and after it can be compared side by side; a folder
# should hold the .br and .gz copies scripts/web.sh writes, as a site has them.
# The work folder (build-bench/page unless WORK names another) keeps the
# node modules, the plain page and the raw figures.
# Usage: bench/page.sh [--runs N] PAGE_FOLDER...
set -euo pipefail
cd "$(dirname "$0")/.."
usage='usage: bench/page.sh [--runs N] PAGE_FOLDER...'
runs=3
if [[ ${1:-} == --runs ]]; then
    runs=${2:?$usage}
    shift 2
fi
[[ $# -gt 0 ]] || { echo "$usage" >&2; exit 2; }
for folder in "$@"; do
    [[ -f $folder/index.html && -f $folder/zakhod.wasm ]] || { echo "not a page folder (no index.html and zakhod.wasm): $folder" >&2; exit 2; }
done

source scripts/packages.sh
packages=(nginx libnginx-mod-http-brotli-static chromium brotli gzip python3)
command -v npm > /dev/null || packages+=(npm)
install_missing "${packages[@]}"

mkdir -p "${WORK:-build-bench/page}"
work=$(cd "${WORK:-build-bench/page}" && pwd)
modules=$work/modules
mkdir -p "$modules" "$work/plain"
# puppeteer-core as the page's tests install it, from their lock file.
if ! cmp -s tests/web/package-lock.json "$modules/package-lock.json" || [[ ! -d $modules/node_modules ]]; then
    cp tests/web/package.json tests/web/package-lock.json "$modules/"
    (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi

# The plain page's picture: noise, which no compression makes smaller, as a
# PNG of about 100 KB, made once.
if [[ ! -f $work/plain/picture.png ]]; then
    python3 - "$work/plain/picture.png" <<'EOF'
import random, struct, sys, zlib
width, height = 200, 170
random.seed(1)
rows = b''.join(b'\0' + random.randbytes(width * 3) for _ in range(height))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
with open(sys.argv[1], 'wb') as png:
    png.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
              + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
EOF
fi
cat > "$work/plain/index.html" <<'EOF'
<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Простая страница</title>
</head>
<body>
<p>Простая страница для сравнения: один рисунок в сто килобайт и этот абзац текста,
отданные тем же сервером с теми же настройками.</p>
<img id="picture" src="picture.png" width="200" height="170" alt="Шум"
     onload="window.benchPictureLoaded = performance.now()">
</body>
</html>
EOF

# nginx serves one folder: the plain page and a link to each page folder.
site=$work/site
rm -rf "$site"
mkdir -p "$site"
ln -s "$(cd "$work/plain" && pwd)" "$site/plain"
number=0
for folder in "$@"; do
    number=$((number + 1))
    ln -s "$(cd "$folder" && pwd)" "$site/$number"
done
NODE_PATH=$modules/node_modules exec node bench/page.cjs --runs "$runs" --site "$site" --results "$work/results.json" "$@"
