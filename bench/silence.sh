#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks Quorvel's silence detection (index + decoding every frame on all cores + pause
# search, the whole `quorvel-bench silence` command) on one long MP3 file, side by side:
#   silence      vs  mpg123 -t FILE (decoding without output, one core)             (<= 0.6)
#   silence-sox  vs  sox FILE -n silence 1 0.1 1% -1 1.0 1% (sox's pause finder; fed by
#                    mpg123 -s when sox has no MP3 format)                            (< 1, faster)
# Prints the median times and one "ratio NAME VALUE target TARGET" line per comparison
# (VALUE = ours / peer, lower is better).
#
#   bash bench/silence.sh [--quick]    60-minute file, or 10 minutes with --quick
# BENCH_FILE uses that MP3 (bench/run.sh passes its own); BUILD_DIR picks a Release build folder
# (default build); BENCH_RUNS sets the runs per median (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

MINUTES=60
for arg in "$@"; do
  case "$arg" in
    --quick) MINUTES=10 ;;
    *) echo "usage: bench/silence.sh [--quick]" >&2; exit 2 ;;
  esac
done
RUNS=${BENCH_RUNS:-5}
BUILD_DIR=${BUILD_DIR:-build}
DATA=bench/data
mkdir -p "$DATA"
for tool in sox lame mpg123 cmake; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
done

# The same generated file as bench/run.sh: a sweep and pink noise with tremolo, no pauses, so
# every tool decodes the whole file.
FILE=${BENCH_FILE:-$DATA/bench_${MINUTES}min_128k_44k_stereo.mp3}
make_bench_mp3 "$FILE" $MINUTES

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$BUILD_DIR/CMakeCache.txt"; then
  echo "bench: $BUILD_DIR is not a Release build; set BUILD_DIR to a Release build folder" >&2
  exit 1
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" --target quorvel-bench >/dev/null
BENCH="$BUILD_DIR/bench/quorvel/quorvel-bench"


echo "== silence: $(basename "$FILE"), $RUNS runs per median, warm cache"
declare -a LINES=()
COMPARE_WIDTH=12 COMPARE_SHOW=1
# both in turn, so that both sides meet the same load on a shared machine.

compare silence 0.6 "$BENCH silence '$FILE'" "mpg123 -q -t '$FILE'"
# sox reads MP3 itself where its MP3 format is installed; otherwise mpg123 decodes into it.
if sox -h 2>/dev/null | grep -q 'FILE FORMATS:.* mp3'; then
  SOX_IN="sox '$FILE'"
else
  SOX_IN="mpg123 -q -s '$FILE' | sox -t raw -r 44100 -e signed -b 16 -c 2 -"
fi
compare silence-sox 1 "$BENCH silence '$FILE' --threshold -40 --min 1.0" \
  "$SOX_IN -n silence 1 0.1 1% -1 1.0 1%"
echo "== nproc $(nproc), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%s\n' "${LINES[@]}"
