#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks Tamsor's frame-accurate mode on one long MP3 file, side by side in one run:
#   cut       - exact cut 10:00-20:00 (tamsor-bench cut --exact)   vs  cp of the bytes it wrote (target <= 2)
#   cutprop   - exact cut 10:00-20:00                              vs  today's proportional cut  (target <= 2)
#   split     - exact split by time, 600 s parts (splittime --exact) vs cp of the parts it wrote (target <= 2)
#   splitprop - exact split by time, 600 s parts                   vs  today's split by time     (target <= 2)
# (--quick: 2:00-4:00 and 120 s parts.) Every exact run scans the whole file's frames first.
# Prints the median wall time of each side and one line "ratio NAME VALUE target TARGET" per
# comparison (VALUE = ours / peer, lower is better). Speed is only measured here, never in tests.
#
#   bash bench/tamsor-exact.sh [--quick]     60-minute file, or 10 minutes with --quick
# BENCH_FILE=path reuses (or creates) the MP3 file at that path; BUILD_DIR picks the build folder;
# RUNS sets the number of runs per command (default 5, 3 with --quick). TAMSOR_BENCH_BIG=1 also
# runs the four comparisons on a file of 80 copies of it (4.6 GB for 60 minutes; needs the disk,
# made in bench/data and removed afterwards), with cuts 10:00:00-20:00:00 and 6-hour parts.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

MINUTES=60; DEFAULT_RUNS=5; CUT=(00:10:00.00 00:20:00.00); PART=600
if [ "${1:-}" = "--quick" ]; then MINUTES=10; DEFAULT_RUNS=3; CUT=(00:02:00.00 00:04:00.00); PART=120; fi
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

WORK=$(mktemp -d "$DATA/tamsor-exact-work.XXXXXX")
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

# run_set SUFFIX FILE START END PART: the four comparisons on one file
run_set() {
  local sfx=$1 f=$2 start=$3 end=$4 part=$5 w=$WORK/set$1
  mkdir -p "$w"
  cat "$f" >/dev/null   # warm the page cache
  echo "file: $f ($(stat -c %s "$f") bytes), $("$TB" scan "$f" --exact | tr '\n' ' ')"
  # One run of each to keep the outputs the peers copy, and to check they are complete.
  "$TB" cut "$f" "$w/cut" "$start" "$end" --exact | grep -q '完成' || { echo "exact cut failed" >&2; exit 1; }
  "$TB" splittime "$f" "$w/split" "$part" --exact | grep -q '完成' || { echo "exact split failed" >&2; exit 1; }
  echo "exact cut: $("$TB" scan "$w"/cut/Cut_* --exact | head -1), parts: $(ls "$w/split" | wc -l)"
  bench "cut$sfx" "rm -rf '$w/c1'" "'$TB' cut '$f' '$w/c1' $start $end --exact" \
    "rm -rf '$w/c2'; mkdir -p '$w/c2'" "cp '$w'/cut/Cut_* '$w/c2/'"
  bench "cutprop$sfx" "rm -rf '$w/c1'" "'$TB' cut '$f' '$w/c1' $start $end --exact" \
    "rm -rf '$w/c3'" "'$TB' cut '$f' '$w/c3' $start $end"
  bench "split$sfx" "rm -rf '$w/s1'" "'$TB' splittime '$f' '$w/s1' $part --exact" \
    "rm -rf '$w/s2'; mkdir -p '$w/s2'" "cp '$w'/split/* '$w/s2/'"
  bench "splitprop$sfx" "rm -rf '$w/s1'" "'$TB' splittime '$f' '$w/s1' $part --exact" \
    "rm -rf '$w/s3'" "'$TB' splittime '$f' '$w/s3' $part"
  rm -rf "$w"
}

echo "runs per command: $RUNS (median wall time, including process start)"
NAMES=(cut cutprop split splitprop)
run_set "" "$FILE" "${CUT[@]}" "$PART"
if [ "${TAMSOR_BENCH_BIG:-0}" = 1 ]; then
  BIG=$DATA/tamsor-80x${MINUTES}min.mp3
  for ((i = 0; i < 80; i++)); do cat "$FILE"; done >"$BIG"
  run_set _big "$BIG" 10:00:00.00 20:00:00.00 21600
  rm -f "$BIG"
  NAMES+=(cut_big cutprop_big split_big splitprop_big)
fi

declare -A PEERNAME=([cut]="cp of the cut" [cutprop]="proportional cut" [split]="cp of the parts"
  [splitprop]="proportional split by time")
printf '%-14s %12s %12s   %s\n' what "ours (ms)" "peer (ms)" peer
for n in "${NAMES[@]}"; do
  awk -v n="$n" -v a="${OURS[$n]}" -v b="${PEER[$n]}" -v p="${PEERNAME[${n%_big}]}" \
    'BEGIN { printf "%-14s %12.1f %12.1f   %s\n", n, a / 1000, b / 1000, p }'
done
for n in "${NAMES[@]}"; do
  awk -v n="exact_$n" -v a="${OURS[$n]}" -v b="${PEER[$n]}" \
    'BEGIN { printf "ratio %s %.2f target 2\n", n, (b > 0 ? a / b : 0) }'
done
