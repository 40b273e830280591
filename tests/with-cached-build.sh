#!/usr/bin/env bash
# Runs a test against a build made from this tree for another platform, where
# the toolkit for that platform has been built on this machine; skips it,
# saying why, where it has not (CI builds neither: each takes most of an hour).
# The build itself takes a minute or two, and nothing once made.
#   with-cached-build.sh windows|web BUILD_FOLDER COMMAND...
# In COMMAND, {out} stands for what the build made: zakhod.exe, or the
# page's folder.
set -euo pipefail
platform=$1 build=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
case $platform in
    windows)
        cache=${ZAKHOD_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zakhod-windows}
        script=$root/scripts/windows.sh out=$build/zakhod.exe ;;
    web)
        cache=${ZAKHOD_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zakhod-web}
        script=$root/scripts/web.sh out=$build/page ;;
    *) echo "unknown platform $platform" >&2; exit 2 ;;
esac
if [[ ! -f $cache/install/qtbase.built ]]; then
    echo "skipped: no $platform build: no Qt for $platform has been built on this machine ($script builds it into $cache)"
    exit 77
fi
"$script" "$build" > "$build.log" 2>&1 || { tail -n 40 "$build.log"; echo "the $platform build failed: $build.log"; exit 1; }
exec "${@//\{out\}/$out}"
