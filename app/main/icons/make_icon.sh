#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws Quorvel's window icon (icon 128): a slate tile with a green waveform cut by a red line.
# Needs ImageMagick. Run it again only to change the icon.
set -euo pipefail
cd "$(dirname "$0")"
bars=""
heights=(10 18 26 14 30 22 12 24 28 16 8 20)
x=8
for h in "${heights[@]}"; do
  bars+="rectangle $x,$((32 - h / 2 - 2)) $((x + 2)),$((32 + h / 2 + 2)) "
  x=$((x + 4))
done
convert -size 64x64 xc:none \
  -fill 'gradient:#3e4c56-#21292f' \
  -draw "roundrectangle 1,1 62,62 10,10" \
  \( -size 64x64 xc:none -fill '#68ce8a' -draw "$bars" \) -composite \
  -fill '#ec4e48' -stroke '#ec4e48' -strokewidth 3 -draw "line 34,7 34,57" \
  -stroke none -draw "polygon 34,5 44,10 34,15" \
  -depth 8 quorvel.png
