#!/usr/bin/env bash
# Walks the program's page (walk.cjs) in headless Chromium, or in Firefox ESR
# or WebKitGTK's MiniBrowser in a window on an Xvfb display of its own, or as
# a phone (phone.cjs, in headless Chromium with a phone's screen and touch),
# with the test's node modules (puppeteer-core, which downloads no browser of
# its own: the walk uses Debian's chromium and firefox-esr; WebKit is driven
# by Debian's WebKitWebDriver without it) installed into WORK_FOLDER from the
# lock file. Screenshots go to WORK_FOLDER/screenshots.
# Usage: run.sh PAGE_FOLDER WORK_FOLDER [chromium|firefox|webkit|phone]   (chromium unless named)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage='usage: run.sh PAGE_FOLDER WORK_FOLDER [chromium|firefox|webkit|phone]'
page=${1:?$usage}
work=${2:?$usage}
engine=${3:-chromium}
case $engine in
    chromium|firefox|webkit|phone) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
modules=$work/modules
mkdir -p "$modules"
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" || [[ ! -d $modules/node_modules ]]; then
    cp "$here/package.json" "$here/package-lock.json" "$modules/"
    (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
rm -rf "$work/screenshots"
if [[ $engine == phone ]]; then
    NODE_PATH=$modules/node_modules exec node "$here/phone.cjs" "$page" "$work/screenshots"
fi
NODE_PATH=$modules/node_modules exec node "$here/walk.cjs" "$page" "$work/screenshots" "$engine"
