#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks Tamsor's engine against peers on one long MP3 file, side by side in one run:
#   scan  - CMp3FileInfo::Scan (tamsor-bench scan)      vs  cat FILE >/dev/null   (target <= 2)
#   split - split by size into 4 MB parts                vs  split -b 4m            (target <= 1.2)
#   merge - merge of 10 files                             vs  cat of the 10 files    (target <= 1.2)
# Prints the median wall time of each side and one line "ratio NAME VALUE target TARGET" per
# comparison (VALUE = ours / peer, lower is better). Speed is only measured here, never in tests.
#
#   bash bench/tamsor.sh [--quick]     60-minute file, or 10 minutes with --quick
# BENCH_FILE=path reuses (or creates) the MP3 file at that path; BUILD_DIR picks the build folder;
# RUNS sets the number of runs per command (default 7, 5 with --quick).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

MINUTES=60; DEFAULT_RUNS=7
if [ "${1:-}" = "--quick" ]; then MINUTES=10; DEFAULT_RUNS=5; fi
RUNS=${RUNS:-$DEFAULT_RUNS}
BUILD=${BUILD_DIR:-build}
DATA=bench/data
mkdir -p "$DATA"
FILE=${BENCH_FILE:-$DATA/tamsor-${MINUTES}min.mp3}

if [ ! -x "$BUILD/bench/tamsor/tamsor-bench" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" -j2 --target tamsor-bench >/dev/null
TB=$BUILD/bench/tamsor/tamsor-bench

make_tamsor_mp3 "$FILE" "$MINUTES"

WORK=$(mktemp -d "$DATA/tamsor-work.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# elapsed CMD...: wall time of one run in microseconds
elapsed() {
  local s e
  s=$(date +%s%N)
  "$@" >/dev/null 2>&1
  e=$(date +%s%N)
  echo $(((e - s) / 1000))
}

# bench NAME PREP_OURS OURS PREP_PEER PEER: median times of both sides, runs interleaved
declare -A OURS PEER
bench() {
  local name=$1 prep_ours=$2 ours=$3 prep_peer=$4 peer=$5 a=() b=() i
  for ((i = 0; i < RUNS; i++)); do
    eval "$prep_ours"; a+=("$(elapsed bash -c "$ours")")
    eval "$prep_peer"; b+=("$(elapsed bash -c "$peer")")
  done
  OURS[$name]=$(printf '%s\n' "${a[@]}" | median_low)
  PEER[$name]=$(printf '%s\n' "${b[@]}" | median_low)
}

cat "$FILE" >/dev/null   # warm the page cache
SIZE=$(stat -c %s "$FILE")
echo "file: $FILE ($SIZE bytes), $("$TB" scan "$FILE" | tr '\n' ' ')"
echo "runs per command: $RUNS (median wall time, including process start)"

bench scan ':' "'$TB' scan '$FILE'" ':' "cat '$FILE' >/dev/null"

bench split "rm -rf '$WORK/split-ours'" "'$TB' split '$FILE' '$WORK/split-ours' 4194304" \
  "rm -rf '$WORK/split-peer'; mkdir -p '$WORK/split-peer'" "split -b 4m '$FILE' '$WORK/split-peer/x'"
rm -rf "$WORK/split-ours" "$WORK/split-peer"

mkdir -p "$WORK/in" "$WORK/merge-ours" "$WORK/merge-peer"
split -n 10 -d "$FILE" "$WORK/in/part"
bench merge "rm -f '$WORK/merge-ours/merge.mp3'" "'$TB' merge '$WORK/merge-ours' '$WORK'/in/part*" \
  "rm -f '$WORK/merge-peer/merge.mp3'" "cat '$WORK'/in/part* >'$WORK/merge-peer/merge.mp3'"
cmp -s "$WORK/merge-ours/merge.mp3" "$FILE" || { echo "merge result differs from the source" >&2; exit 1; }

printf '%-6s %12s %12s   %s\n' what "ours (ms)" "peer (ms)" peer
declare -A PEERNAME=([scan]="cat FILE >/dev/null" [split]="split -b 4m" [merge]="cat 10 files")
declare -A TARGET=([scan]=2 [split]=1.2 [merge]=1.2)
for n in scan split merge; do
  awk -v n="$n" -v a="${OURS[$n]}" -v b="${PEER[$n]}" -v p="${PEERNAME[$n]}" \
    'BEGIN { printf "%-6s %12.1f %12.1f   %s\n", n, a / 1000, b / 1000, p }'
done
for n in scan split merge; do
  awk -v n="$n" -v a="${OURS[$n]}" -v b="${PEER[$n]}" -v t="${TARGET[$n]}" \
    'BEGIN { printf "ratio %s %.2f target %s\n", n, (b > 0 ? a / b : 0), t }'
done
