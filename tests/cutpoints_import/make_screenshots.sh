#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshot of the silence dialog after a search on a pause fixture, drawn offscreen with the
# WenQuanYi font: docs/screenshots/cutpoints-silence.png.
# Usage: tests/cutpoints_import/make_screenshots.sh [build folder]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build}
cmake --build "$build" --target shot_silence -j2
mkdir -p "$repo/docs/screenshots"
QT_QPA_PLATFORM=offscreen "$build/tests/cutpoints_import/shot_silence" \
  "$repo/docs/screenshots/cutpoints-silence.png"
echo "screenshot in $repo/docs/screenshots/cutpoints-silence.png"
