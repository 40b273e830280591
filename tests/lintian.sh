#!/usr/bin/env bash
# Makes the Debian package from a build with cpack, as the README says, and
# runs lintian on it: any error or warning fails, and every one is printed.
# It also checks that the copyright file covers each file the build embeds in
# the executable, with the text of each licence it names.
# Usage: tests/lintian.sh BUILD_DIR [JPEG_SONAME]
# JPEG_SONAME: the name libjpeg is loaded by at the first JPEG picture, where
# the build loads it rather than links it.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
jpeg_soname=${2:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! (cd "$scratch" && timeout 300 cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >cpack.log 2>&1); then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack -G DEB failed" >&2
    exit 1
fi
debs=("$scratch"/zakhod_*.deb)
if [[ ${#debs[@]} != 1 || ! -f ${debs[0]} ]]; then
    echo "FAIL: cpack made no single package: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}

faults=0
# With --fail-on none the exit status only tells whether lintian itself ran;
# the tags are judged here. Info tags are shown but pass. No configuration
# file or LINTIAN_* variable of the machine changes what is reported.
if ! report=$(lintian --no-cfg --ignore-lintian-env --fail-on none --tag-display-limit 0 -I "$deb" 2>&1); then
    echo "$report" >&2
    echo "FAIL: lintian could not check ${deb##*/}" >&2
    exit 1
fi
grep '^I: ' <<<"$report" || true
if grep -E '^[EW]: ' <<<"$report" >&2; then
    echo "FAIL: lintian reports errors or warnings on ${deb##*/} (above)" >&2
    faults=1
else
    echo "ok: lintian reports no error and no warning on ${deb##*/}"
fi

# libjpeg is loaded at the first JPEG picture, not linked, so the package
# must name the package that holds it itself.
if [[ -n $jpeg_soname ]]; then
    jpeg_package=$({ dpkg-query -S "*/$jpeg_soname" 2>/dev/null || true; } | awk -F: 'NR == 1 { print $1 }')
    depends=$(dpkg-deb -f "$deb" Depends)
    if [[ -n $jpeg_package && ", $depends," == *", $jpeg_package"[\ ,]* ]]; then
        echo "ok: the package depends on $jpeg_package, which holds $jpeg_soname"
    else
        echo "FAIL: the package's Depends ($depends) does not name ${jpeg_package:-the package of $jpeg_soname}" >&2
        faults=1
    fi
fi

# Each embedded file needs a Files paragraph of its own, and each licence
# named there a stand-alone License paragraph with its text.
copyright=$scratch/copyright
if ! dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/zakhod/copyright >"$copyright" 2>/dev/null; then
    echo "FAIL: the package has no /usr/share/doc/zakhod/copyright" >&2
    exit 1
fi
# The faces and the translation are embedded under a resource alias: their
# names in the executable are the resource prefix and the alias.
embedded=$(for qrc in "$build"/.rcc/fonts.qrc "$build"/.rcc/translations.qrc; do
               [[ -f $qrc ]] || continue
               prefix=$(sed -n 's|.*<qresource prefix="/\([^"]*\)".*|\1|p' "$qrc")
               sed -n 's|.*<file alias="\([^"]*\)".*|\1|p' "$qrc" | sed "s|^|$prefix/|"
           done | sort)
[[ -n $embedded ]] || { echo "FAIL: no embedded fonts or translation found in $build/.rcc" >&2; exit 1; }
# One line "file, name, licence" for every name in a Files paragraph, and one
# "text, licence, lines of text" for every stand-alone License paragraph.
covered=$(awk -v RS= -F '\n' '
    /^Files:/ {
        files = ""; licence = ""
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^Files:/) files = substr($i, 7)
            else if ($i ~ /^License:/) licence = substr($i, 9)
        }
        gsub(/^ +| +$/, "", licence)
        n = split(files, names, " ")
        for (j = 1; j <= n; j++) if (names[j] != "") print "file\t" names[j] "\t" licence
        next
    }
    /^License:/ {
        licence = substr($1, 9); gsub(/^ +| +$/, "", licence)
        print "text\t" licence "\t" NF - 1
    }' "$copyright")
while IFS= read -r file; do
    licence=$(awk -F '\t' -v f="$file" '$1 == "file" && $2 == f { print $3 }' <<<"$covered")
    if [[ -z $licence ]]; then
        echo "FAIL: the copyright file has no Files paragraph for '$file'" >&2
        faults=1
    elif ! awk -F '\t' -v l="$licence" '$1 == "text" && $2 == l && $3 > 0 { found = 1 } END { exit !found }' <<<"$covered"; then
        echo "FAIL: '$file' is under '$licence', whose text the copyright file lacks" >&2
        faults=1
    fi
done < <(echo '*'; echo "$embedded")
if [[ $faults == 0 ]]; then
    echo "ok: the copyright file covers the program and $(wc -l <<<"$embedded") embedded files: $(tr '\n' ' ' <<<"$embedded")"
fi
exit "$faults"
