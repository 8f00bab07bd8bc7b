#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks exact pieces and clean joins (the exact-piece library through quorvel-bench) on the
# generated 128 kbit/s 44.1 kHz stereo MP3 of bench/run.sh, side by side in one run:
#   split  - exact split at 10 points          vs  plain split at the same points  (target <= 1.3)
#   join   - exact join of those 11 pieces     vs  cat of them                     (target <= 2)
#   ffjoin - exact join of those 11 pieces     vs  ffmpeg -f concat -c copy        (target < 1)
# The ffjoin line is left out when ffmpeg is not installed. Prints the median wall times and one
# "ratio NAME VALUE target TARGET" line per comparison (ours / peer, lower is better).
#   bash bench/exact.sh [--quick]    60-minute file, or 10 minutes with --quick
# Environment: BENCH_FILE (use this MP3), BENCH_RUNS (runs per median, default 5), BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

MINUTES=60
if [ "${1:-}" = "--quick" ]; then MINUTES=10; fi
RUNS=${BENCH_RUNS:-5}
BUILD_DIR=${BUILD_DIR:-build}
DATA=bench/data
mkdir -p "$DATA"

# The same input as bench/run.sh (generated once, kept in bench/data, never committed).
FILE=${BENCH_FILE:-$DATA/bench_${MINUTES}min_128k_44k_stereo.mp3}
make_bench_mp3 "$FILE" $MINUTES

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target quorvel-bench >/dev/null
BENCH="$BUILD_DIR/bench/quorvel/quorvel-bench"

OUT=$(mktemp -d "$DATA/exact.XXXXXX")
trap 'rm -rf "$OUT"' EXIT
mkdir -p "$OUT/plain" "$OUT/exact"

# Ten cut points spread evenly over the frames.
FRAMES=$("$BENCH" index "$FILE" | sed -n 's/^frames=//p')
POINTS=$(awk -v n="$FRAMES" 'BEGIN { for (i = 1; i <= 10; ++i) printf "%d ", int(n * i / 11) }')

declare -a LINES=()
COMPARE_WIDTH=8

echo "== $(basename "$FILE"): $(stat -c %s "$FILE") bytes, $FRAMES frames, $RUNS runs per median"
compare split 1.3 "$BENCH split '$FILE' '$OUT/exact' --exact $POINTS" \
  "$BENCH split '$FILE' '$OUT/plain' $POINTS"

"$BENCH" split "$FILE" "$OUT/exact" --exact $POINTS >/dev/null
# The pieces are BASE_K.mp3; in the order of K.
PIECES=$(for k in $(seq 0 10); do printf "%s " "$OUT"/exact/*_"$k".mp3; done)
compare join 2 "$BENCH merge '$OUT/joined.mp3' --exact $PIECES" "cat $PIECES > '$OUT/cat.mp3'"
if command -v ffmpeg >/dev/null; then
  for p in $PIECES; do echo "file '$(realpath "$p")'"; done >"$OUT/list.txt"
  compare ffjoin 1 "$BENCH merge '$OUT/joined.mp3' --exact $PIECES" \
    "ffmpeg -v error -y -f concat -safe 0 -i '$OUT/list.txt' -c copy '$OUT/ff.mp3'"
fi
# The join gives back the source's audio frames: same size as the source without its tags'
# bytes, up to the trailing frames of padding only.
echo "== source $(stat -c %s "$FILE") bytes, pieces $(cat $PIECES | wc -c) bytes, join $(stat -c %s "$OUT/joined.mp3") bytes"
echo "== nproc $(nproc), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%s\n' "${LINES[@]}"
