#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks Quorvel's core against peer tools on a generated 128 kbit/s 44.1 kHz stereo MP3
# (60 minutes, or 10 with --quick) and prints median times and ratios (ours / peer, lower is
# better), ending with one "ratio NAME VALUE target TARGET" line per comparison. Then it runs the
# other benchmark scripts of this folder (bench/tamsor.sh first), passing --quick through.
# Environment: BENCH_FILE (use this MP3 instead), BENCH_RUNS (runs per median, default 5),
# BUILD_DIR (Release build folder, default build).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

QUICK=""
MINUTES=60
for arg in "$@"; do
  case "$arg" in
    --quick) QUICK=--quick; MINUTES=10 ;;
    *) echo "usage: bench/run.sh [--quick]" >&2; exit 2 ;;
  esac
done
RUNS=${BENCH_RUNS:-5}
BUILD_DIR=${BUILD_DIR:-build}
DATA=bench/data
mkdir -p "$DATA"

for tool in sox lame mpg123 cmake; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
done

# The input: generated once and kept in bench/data (ignored by git).
FILE=${BENCH_FILE:-$DATA/bench_${MINUTES}min_128k_44k_stereo.mp3}
make_bench_mp3 "$FILE" $MINUTES
export BENCH_FILE=$FILE

# A Release build of the driver (configured on first use).
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$BUILD_DIR/CMakeCache.txt"; then
  echo "bench: $BUILD_DIR is not a Release build; set BUILD_DIR to a Release build folder" >&2
  exit 1
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" --target quorvel-bench >/dev/null
BENCH="$BUILD_DIR/bench/quorvel/quorvel-bench"

OUT=$(mktemp -d "$DATA/out.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

# elapsed CMD: wall time of one run of the shell command CMD, in nanoseconds.

echo "== $(basename "$FILE"): $(stat -c %s "$FILE") bytes, $RUNS runs per median, warm cache"
"$BENCH" index "$FILE" | tr '\n' ' '; echo
"$BENCH" levels "$FILE" | tr '\n' ' '; echo

declare -a LINES=()
COMPARE_WIDTH=8 COMPARE_SHOW=1
# both in turn, so that both sides meet the same load on a shared machine.

compare index 2 "$BENCH index '$FILE'" "cat '$FILE' >/dev/null"
compare levels 0.5 "$BENCH levels '$FILE'" "mpg123 -q -t '$FILE'"
compare wav 1.2 "$BENCH wav '$FILE' '$OUT/ours.wav'" "mpg123 -q -w '$OUT/peer.wav' '$FILE'"
echo "== nproc $(nproc), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%s\n' "${LINES[@]}"

# The other parts' benchmarks, if present.
parts=()
[ -f bench/tamsor.sh ] && parts+=(bench/tamsor.sh)
for s in bench/*.sh; do
  case "$s" in bench/run.sh|bench/tamsor.sh) ;; *) [ -f "$s" ] && parts+=("$s") ;; esac
done
status=0
for s in "${parts[@]}"; do
  echo "== $s $QUICK"
  bash "$s" $QUICK || status=1
done
exit $status
