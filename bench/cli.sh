#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks quorvel-cli, process start included, on the generated input of bench/run.sh:
#   cli_split_vs_cp - split at 10 points (exact pieces)      vs  cp of the file      (target <= 1.5)
#   cli_parallel    - 100 one-minute files split with -j 2   vs  the same with -j 1,
#                     one file after another                                         (target <= 0.6)
# Prints the median wall times and one "ratio NAME VALUE target TARGET" line per comparison
# (ours / peer, lower is better).
#   bash bench/cli.sh [--quick]    60-minute file, or 10 minutes with --quick
# Environment: BENCH_FILE (use this MP3 for the first comparison), BENCH_SMALL (the small file
# copied 100 times; default a generated one-minute file), BENCH_RUNS (runs per median, default
# 5), BUILD_DIR (Release build folder, default build).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

MINUTES=60
if [ "${1:-}" = "--quick" ]; then MINUTES=10; fi
RUNS=${BENCH_RUNS:-5}
BUILD_DIR=${BUILD_DIR:-build}
DATA=bench/data
mkdir -p "$DATA"

FILE=${BENCH_FILE:-$DATA/bench_${MINUTES}min_128k_44k_stereo.mp3}
make_bench_mp3 "$FILE" $MINUTES
SMALL=${BENCH_SMALL:-$DATA/bench_1min_128k_44k_stereo.mp3}
make_bench_mp3 "$SMALL" 1

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target quorvel-cli >/dev/null
CLI="$BUILD_DIR/cli/quorvel-cli"

OUT=$(mktemp -d "$DATA/cli.XXXXXX")
trap 'rm -rf "$OUT"' EXIT
mkdir -p "$OUT/pieces" "$OUT/copy" "$OUT/many" "$OUT/j1" "$OUT/j2"

# Ten cut points spread evenly over the playing time, as whole seconds.
SECONDS_LONG=$("$CLI" info "$FILE" --json -q | sed -n 's/^ *"seconds": \([0-9.]*\).*/\1/p' | head -1)
POINTS=$(awk -v s="$SECONDS_LONG" 'BEGIN { for (i = 1; i <= 10; ++i) printf "%s%d", (i > 1 ? "," : ""), int(s * i / 11) }')

# The hundred small files.
for i in $(seq -w 1 100); do cp "$SMALL" "$OUT/many/f$i.mp3"; done

declare -a LINES=()
COMPARE_WIDTH=16

echo "== $(basename "$FILE"): $(stat -c %s "$FILE") bytes, cuts at $POINTS s, $RUNS runs per median"
# Both write over their previous output, so every round does the same work.
compare cli_split_vs_cp 1.5 "'$CLI' split '$FILE' --at $POINTS -o '$OUT/pieces' --force -q" \
  "cp '$FILE' '$OUT/copy/copy.mp3'"
# Check the run wrote its eleven pieces.
[ "$(ls "$OUT/pieces" | wc -l)" -eq 11 ] || { echo "bench: split wrote $(ls "$OUT/pieces" | wc -l) pieces" >&2; exit 1; }

echo "== 100 x $(basename "$SMALL"): $(stat -c %s "$SMALL") bytes each, split every 10 s"
compare cli_parallel 0.6 "'$CLI' split '$OUT'/many/*.mp3 --every 10 -o '$OUT/j2' --force -q -j 2" \
  "'$CLI' split '$OUT'/many/*.mp3 --every 10 -o '$OUT/j1' --force -q -j 1"
[ "$(ls "$OUT/j2" | wc -l)" -eq "$(ls "$OUT/j1" | wc -l)" ] || { echo "bench: -j 2 and -j 1 wrote different pieces" >&2; exit 1; }

echo "== nproc $(nproc), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%s\n' "${LINES[@]}"
