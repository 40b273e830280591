#!/usr/bin/env bash
# Installs a build into a scratch folder as `cmake --install` does for a
# desktop and checks what a desktop looks for there: the program, its menu
# entry, the icon that entry names at every size pictures/globe.ico holds,
# and the AppStream record. Every fault is listed before the script fails.
# Usage: tests/install.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
src=$(cd "$(dirname "$0")/.." && pwd)
app_id=ru.laboratoriya_prikolov.zakhod

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
if ! cmake --install "$build" --prefix "$root/usr" >"$root/install.log" 2>&1; then
    cat "$root/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
fi
usr=$root/usr

faults=()
fault() { faults+=("$*"); }

# The icon sizes the program's own window icon comes in.
mapfile -t sizes < <(identify -format '%wx%h\n' "$src/pictures/globe.ico" | sort -u)
[[ ${#sizes[@]} -gt 0 ]] || fault "identify finds no pictures in pictures/globe.ico"

expected=(games/zakhod share/applications/zakhod.desktop share/metainfo/$app_id.metainfo.xml
          share/doc/zakhod/copyright share/doc/zakhod/changelog.gz share/man/man6/zakhod.6.gz)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/$size/apps/zakhod.png"); done
# Exactly these files: nothing missing, and nothing from the tests or tools.
missing=$(comm -23 <(printf '%s\n' "${expected[@]}" | sort) <(cd "$usr" && find . -type f -printf '%P\n' | sort))
extra=$(comm -13 <(printf '%s\n' "${expected[@]}" | sort) <(cd "$usr" && find . -type f -printf '%P\n' | sort))
[[ -z $missing ]] || fault "not installed: "$missing
[[ -z $extra ]] || fault "installed but not expected: "$extra

if [[ -e $usr/games/zakhod ]]; then
    [[ -x $usr/games/zakhod ]] || fault "games/zakhod is not executable"
    [[ $(head -c4 "$usr/games/zakhod" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] || fault "games/zakhod is not an ELF file"
fi

desktop=$usr/share/applications/zakhod.desktop
if [[ -e $desktop ]]; then
    # Hints leave the exit status at zero, so any output at all counts.
    if ! report=$(desktop-file-validate "$desktop" 2>&1) || [[ -n $report ]]; then
        fault "desktop-file-validate on the installed entry reports: $report"
    fi
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    # The theme is searched by bare name, so Icon= must be the file name
    # without its folder and extension, at every size.
    for size in "${sizes[@]}"; do
        png=$usr/share/icons/hicolor/$size/apps/$icon.png
        if [[ ! -e $png ]]; then
            fault "the entry names the icon '$icon', which is not installed at $size"
        fi
    done
fi

# Each icon in the theme is a PNG of the size its folder promises.
while IFS= read -r -d '' png; do
    folder=${png#"$usr/share/icons/hicolor/"}
    folder=${folder%%/*}
    got=$(identify -format '%m %wx%h' "$png" 2>&1) || true
    [[ $got == "PNG $folder" ]] || fault "${png#"$usr/"} is '$got', not a $folder PNG"
done < <(find "$usr/share/icons" -type f -print0 2>/dev/null)

# The record must validate where it is installed and find its desktop entry.
if ! report=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
    fault "appstreamcli validate-tree on the installed tree reports: $report"
fi

if [[ ${#faults[@]} -gt 0 ]]; then
    printf 'FAIL: %s\n' "${faults[@]}" >&2
    exit 1
fi
echo "ok: installed ${#expected[@]} files; icon at ${sizes[*]}; desktop entry and AppStream record validate"
