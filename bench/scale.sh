#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks Quorvel on recordings of whole days (files generated here, deleted afterwards):
#   index_bytes_per_frame  resident memory the frame index adds per frame       vs 32 bytes
#   open_levels_peak_mb    peak memory of the real window opening the long file
#                          and measuring its levels in the background             vs 500 MB
#   split3                 the segment writer at 3 cut points, whole command
#                          (index + write) on the long file                       vs cp  (<= 2)
#   index                  the frame index of the long file, whole command        vs cat (<= 2)
#   usable_24h_seconds     time from opening a 24-hour file in the real window
#                          until it is enabled and has painted its waveform       vs 3 s
# The long file is COPIES (default 80) copies of the 60-minute bench file (4.6 GB), the 24-hour
# file 24 copies. Times are medians of BENCH_RUNS (default 3) warm-cache runs.
#
#   bash bench/scale.sh [--copies N]
# BENCH_FILE uses that 60-minute MP3; BUILD_DIR picks a Release build folder (default build);
# SCALE_DIR is where the large files go (default ${TMPDIR:-/tmp}/quorvel-scale; removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

COPIES=80
while [ $# -gt 0 ]; do
  case "$1" in
    --copies) COPIES=$2; shift 2 ;;
    *) echo "usage: bench/scale.sh [--copies N]" >&2; exit 2 ;;
  esac
done
RUNS=${BENCH_RUNS:-3}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
BUILD_DIR=${BUILD_DIR:-build}
WORK=${SCALE_DIR:-${TMPDIR:-/tmp}/quorvel-scale}
for tool in sox lame cmake; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time is missing" >&2; exit 1; }
mkdir -p "$WORK"
trap 'rm -rf "$WORK/out" "$WORK/long.mp3" "$WORK/day.mp3"' EXIT

HOUR=${BENCH_FILE:-$WORK/bench_60min.mp3}
make_bench_mp3 "$HOUR" 60
NEED=$(( $(stat -c %s "$HOUR") * (COPIES * 2 + 24) / 1024 / 1024 ))
FREE=$(df -Pm "$WORK" | awk 'NR == 2 { print $4 }')
if [ "$FREE" -lt "$NEED" ]; then
  echo "bench: $WORK has $FREE MB free, $NEED MB needed; use --copies with a smaller number" >&2
  exit 1
fi

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$BUILD_DIR/CMakeCache.txt" \
  || { echo "bench: $BUILD_DIR is not a Release build" >&2; exit 1; }
cmake --build "$BUILD_DIR" -j2 --target quorvel-bench scale-bench >/dev/null
BENCH="$BUILD_DIR/bench/quorvel/quorvel-bench"
SCALE="$BUILD_DIR/bench/scale/scale-bench"

LONG=$WORK/long.mp3
DAY=$WORK/day.mp3
echo "== writing $COPIES copies ($LONG) and 24 copies ($DAY) of $(basename "$HOUR")"
for _ in $(seq "$COPIES"); do cat "$HOUR"; done > "$LONG"
for _ in $(seq 24); do cat "$HOUR"; done > "$DAY"
OUT=$WORK/out
mkdir -p "$OUT"

now() { date +%s%N; }
wall() { local t0 t1; t0=$(now); eval "$1" >/dev/null 2>&1; t1=$(now); awk -v d=$((t1 - t0)) 'BEGIN { printf "%.4f\n", d / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
declare -a LINES=()

# Index memory per frame.
MEM=$("$BENCH" index-memory "$LONG")
FRAMES=$(sed -n 's/^frames=//p' <<<"$MEM")
PER_FRAME=$(sed -n 's/^bytes_per_frame=//p' <<<"$MEM")
echo "index      $FRAMES frames, $(sed -n 's/^entry_bytes=//p' <<<"$MEM") bytes an entry, $PER_FRAME resident bytes per frame"
LINES+=("ratio index_bytes_per_frame $(ratio "$PER_FRAME" 32) target 1")

# Index and split against cat and cp, in turn, after one warm-up of each.
P1=$((FRAMES / 4)); P2=$((FRAMES / 2)); P3=$((FRAMES * 3 / 4))
SPLIT="'$BENCH' split '$LONG' '$OUT/split' $P1 $P2 $P3"
CLEAN="rm -rf '$OUT/split' '$OUT/copy.mp3'; mkdir -p '$OUT/split'"
eval "$CLEAN"; wall "cat '$LONG' > /dev/null" >/dev/null; wall "'$BENCH' index '$LONG'" >/dev/null
a=(); b=(); c=(); d=()
for _ in $(seq "$RUNS"); do
  a+=("$(wall "'$BENCH' index '$LONG'")")
  b+=("$(wall "cat '$LONG' > /dev/null")")
  eval "$CLEAN"; c+=("$(wall "$SPLIT")")
  eval "$CLEAN"; d+=("$(wall "cp '$LONG' '$OUT/copy.mp3'")")
done
INDEX=$(printf '%s\n' "${a[@]}" | median_s); CAT=$(printf '%s\n' "${b[@]}" | median_s)
SPLITS=$(printf '%s\n' "${c[@]}" | median_s); CP=$(printf '%s\n' "${d[@]}" | median_s)
printf 'index      ours %7.3f s   cat %7.3f s   ratio %s   target 2\n' "$INDEX" "$CAT" "$(ratio "$INDEX" "$CAT")"
printf 'split3     ours %7.3f s   cp  %7.3f s   ratio %s   target 2\n' "$SPLITS" "$CP" "$(ratio "$SPLITS" "$CP")"
LINES+=("ratio index $(ratio "$INDEX" "$CAT") target 2")
LINES+=("ratio split3 $(ratio "$SPLITS" "$CP") target 2")
# Four pieces were written.
eval "$CLEAN"; eval "$SPLIT" >/dev/null
[ "$(ls "$OUT/split" | wc -l)" -eq 4 ] || { echo "bench: the split did not write 4 pieces" >&2; exit 1; }
rm -rf "$OUT/split" "$OUT/copy.mp3"

# The whole window on the long file: peak memory with every fifth level measured.
PEAK=$("$SCALE" "$LONG" --wait-levels --watch 1 | tee "$OUT/long.txt" | sed -n 's/^peak_rss_mb=//p')
echo "open+levels peak $PEAK MB ($(sed -n 's/^levels_seconds=//p' "$OUT/long.txt") s until every fifth level is known)"
LINES+=("ratio open_levels_peak_mb $PEAK target 500")

# A 24-hour file: time to a usable window, and how late its events run meanwhile.
u=()
for _ in $(seq "$RUNS"); do
  "$SCALE" "$DAY" --watch 3 > "$OUT/day.txt"
  u+=("$(sed -n 's/^usable_seconds=//p' "$OUT/day.txt")")
done
USABLE=$(printf '%s\n' "${u[@]}" | median_s)
echo "24 hours   usable after $USABLE s; events at most $(sed -n 's/^max_event_delay_ms=//p' "$OUT/day.txt") ms late while levels are measured"
LINES+=("ratio usable_24h_seconds $USABLE target 3")

echo "== $COPIES copies, nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%s\n' "${LINES[@]}"
