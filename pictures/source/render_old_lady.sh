#!/bin/sh
# Renders pictures/source/old-lady.svg to pictures/old-lady.bmp:
# SVG -> PNG (rsvg-convert) -> 24-bit uncompressed BMP (ImageMagick, BMP3).
# Needs the Debian packages librsvg2-bin and imagemagick. Re-runnable.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
svg="$here/old-lady.svg"
bmp="$(dirname "$here")/old-lady.bmp"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

rsvg-convert --width 404 --height 595 --background-color white \
    --format png --output "$tmp/old-lady.png" "$svg"
convert "$tmp/old-lady.png" -type TrueColor -alpha off -strip BMP3:"$tmp/old-lady.bmp"

# Check the header: 404 x 595, 40-byte info header, 24 bits, no compression.
header=$(od -An -tu4 -j14 -N4 "$tmp/old-lady.bmp" | tr -d ' ')
width=$(od -An -td4 -j18 -N4 "$tmp/old-lady.bmp" | tr -d ' ')
height=$(od -An -td4 -j22 -N4 "$tmp/old-lady.bmp" | tr -d ' ')
bits=$(od -An -tu2 -j28 -N2 "$tmp/old-lady.bmp" | tr -d ' ')
compression=$(od -An -tu4 -j30 -N4 "$tmp/old-lady.bmp" | tr -d ' ')
if [ "$header $width $height $bits $compression" != "40 404 595 24 0" ]; then
    echo "render_old_lady.sh: unexpected BMP header: $header $width $height $bits $compression" >&2
    exit 1
fi
mv "$tmp/old-lady.bmp" "$bmp"
echo "wrote $bmp"
