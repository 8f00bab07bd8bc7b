#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks pieces with tags on the generated input of bench/run.sh, side by side in one run:
#   tags - exact split at 10 points as the save wizard writes it (an ID3v2 tag with the source's
#          texts and a 200 KB cover in front of every piece, library names)
#          vs  exact split at the same points without tags                            (target <= 1.2)
# Prints the median wall times and one "ratio NAME VALUE target TARGET" line (ours / peer).
#   bash bench/tags.sh [--quick]    60-minute file, or 10 minutes with --quick
# Environment: BENCH_RUNS (runs per median, default 5), BUILD_DIR (Release build, default build).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

MINUTES=60
if [ "${1:-}" = "--quick" ]; then MINUTES=10; fi
RUNS=${BENCH_RUNS:-5}
BUILD_DIR=${BUILD_DIR:-build}
DATA=bench/data
mkdir -p "$DATA"
FILE=$DATA/bench_${MINUTES}min_128k_44k_stereo.mp3
make_bench_mp3 "$FILE" $MINUTES

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target quorvel-bench >/dev/null
BENCH="$BUILD_DIR/bench/quorvel/quorvel-bench"

OUT=$(mktemp -d "$DATA/tags.XXXXXX")
trap 'rm -rf "$OUT"' EXIT
mkdir -p "$OUT/tags" "$OUT/plain"

# A cover of about 200 KB (noise does not compress) in an ID3v2 tag that lame writes for a
# one-second file; that tag is put in front of a copy of the input.
convert -size 360x360 xc: +noise Random -quality 92 "$OUT/cover.jpg"
sox -V1 -n -r 44100 -c 2 "$OUT/tiny.wav" synth 1 sine 440
lame --quiet --ti "$OUT/cover.jpg" --tt "基准测试" --ta "Quorvel" --tl "专辑" --add-id3v2 \
  "$OUT/tiny.wav" "$OUT/tiny.mp3"
read -r s1 s2 s3 s4 < <(od -An -tu1 -j6 -N4 "$OUT/tiny.mp3")
TAG=$(( 10 + (s1 << 21 | s2 << 14 | s3 << 7 | s4) ))
SOURCE="$OUT/source.mp3"
{ head -c "$TAG" "$OUT/tiny.mp3"; cat "$FILE"; } >"$SOURCE"

FRAMES=$("$BENCH" index "$SOURCE" | sed -n 's/^frames=//p')
POINTS=$(awk -v n="$FRAMES" 'BEGIN { for (i = 1; i <= 10; ++i) printf "%d ", int(n * i / 11) }')

declare -a LINES=()
echo "== $(basename "$FILE") with a ${TAG}-byte ID3v2 tag (cover $(stat -c %s "$OUT/cover.jpg") bytes), $FRAMES frames, $RUNS runs per median"
compare tags 1.2 "rm -f '$OUT'/tags/*; $BENCH pieces '$SOURCE' '$OUT/tags' $POINTS" \
  "rm -f '$OUT'/plain/*; $BENCH split '$SOURCE' '$OUT/plain' --exact $POINTS"
echo "== pieces with tags $(cat "$OUT"/tags/*.mp3 | wc -c) bytes, without $(cat "$OUT"/plain/*.mp3 | wc -c) bytes"
echo "== nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%s\n' "${LINES[@]}"
