#!/bin/sh
# Regenerates the big display's font from console-data's 8 x 8 fonts.
# usage: make_big_font.sh MAKE_BIG_FONT FONT_DIR WORK_DIR OUT.cc
set -eu
tool=$1 fonts=$2 work=$3 out=$4
for font in alt-8x8 iso01a-8x8 gr8x8; do
  [ -e "$fonts/$font.psf.gz" ] || { echo "$fonts/$font.psf.gz is missing: install the Debian package console-data" >&2; exit 1; }
  gzip -dc "$fonts/$font.psf.gz" > "$work/$font.psf"
done
"$tool" "$out" "$work/alt-8x8.psf" "$work/iso01a-8x8.psf" "$work/gr8x8.psf"
