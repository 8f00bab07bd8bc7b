#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the two program icons (SVG, drawn for this project) into the hicolor PNG sizes that
# `cmake --install` puts into share/icons. Run by hand after changing an SVG, then commit the PNGs.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for app in org.belmora.Quorvel org.belmora.Tamsor; do
  for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$app.svg" -o "hicolor/${size}x${size}/apps/$app.png"
  done
done
