#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Repaint times of Quorvel's waveform panel and overview on a generated 128 kbit/s 44.1 kHz stereo
# MP3 (60 minutes, or 10 with --quick; made once with sox + lame in bench/data, ignored by git),
# with levels computed at load and with quick loading. Prints "ratio NAME VALUE target 1" lines
# (median repaint / 8 ms). Environment: BENCH_FILE (use this MP3), BUILD_DIR (Release build
# folder, default build), PANELS_SCREENSHOT (save a picture of the view there).
set -euo pipefail
cd "$(dirname "$0")/../.."

MINUTES=60
for arg in "$@"; do
  case "$arg" in
    --quick) MINUTES=10 ;;
    *) echo "usage: bench/panels/run.sh [--quick]" >&2; exit 2 ;;
  esac
done
BUILD_DIR=${BUILD_DIR:-build}
DATA=bench/data
mkdir -p "$DATA"

FILE=${BENCH_FILE:-$DATA/bench_${MINUTES}min_128k_44k_stereo.mp3}
if [ ! -s "$FILE" ]; then
  for tool in sox lame; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
  done
  echo "== generating $FILE ($MINUTES minutes, sox + lame)"
  sox -R -D -n -r 44100 -c 2 -b 16 -t wav - synth $((MINUTES * 60)) sine 110-1760 pinknoise \
      tremolo 3 60 vol 0.5 \
    | lame --quiet --cbr -b 128 --add-id3v2 --tt "Quorvel bench" - "$FILE.part"
  mv "$FILE.part" "$FILE"
fi

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$BUILD_DIR/CMakeCache.txt"; then
  echo "bench: $BUILD_DIR is not a Release build; set BUILD_DIR to a Release build folder" >&2
  exit 1
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" --target panels-bench >/dev/null
BENCH="$BUILD_DIR/bench/panels/panels-bench"

echo "== levels of every fifth frame computed at load"
"$BENCH" "$FILE" ${PANELS_SCREENSHOT:+--screenshot "$PANELS_SCREENSHOT"}
echo
echo "== quick load (levels computed when first drawn)"
"$BENCH" "$FILE" --quickload | sed 's/^ratio panels_/ratio panels_quickload_/'
