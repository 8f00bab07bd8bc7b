#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks Quorvel's output jobs against peer tools on one long MP3 file, side by side:
#   split      - the segment writer at 10 cut points (11 pieces), write phase   vs  cp FILE        (<= 1.5)
#   split-tool - the same split, whole command (index + write)                   vs  mp3splt        (< 1, faster)
#   merge      - the merge job over 10 pieces, job phase                         vs  cat of them    (<= 1.5)
#   merge-tool - the same merge, whole command                                   vs  mp3wrap        (< 1, faster)
#   wav-export - the WAV export task, whole command                              vs  mpg123 -w      (<= 1.2)
#   merge_peak_mb, wav_peak_mb - peak memory (maximum resident set, MB) of the merge of the ten
#                pieces and of the WAV export, against a fixed 64 MB: both stream their input
#                through small buffers, so the figure does not grow with the file (compare the
#                60-minute run with --quick).
# "Write phase" and "job phase" are timed inside the command from the start of the task to its
# last report (the index is what opening a file in the program builds first, and the Qt process
# start is not part of the work); "whole command" is the wall time of the process.
# Prints the median times and one "ratio NAME VALUE target TARGET" line per comparison
# (VALUE = ours / peer, lower is better).
#
#   bash bench/output.sh [--quick]     60-minute file, or 10 minutes with --quick
# BENCH_FILE uses that MP3 (bench/run.sh passes its own); BUILD_DIR picks a Release build folder
# (default build); BENCH_RUNS sets the runs per median (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

MINUTES=60
for arg in "$@"; do
  case "$arg" in
    --quick) MINUTES=10 ;;
    *) echo "usage: bench/output.sh [--quick]" >&2; exit 2 ;;
  esac
done
RUNS=${BENCH_RUNS:-5}
BUILD_DIR=${BUILD_DIR:-build}
DATA=bench/data
mkdir -p "$DATA"
for tool in sox lame mpg123 mp3splt mp3wrap cmake; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
done

FILE=${BENCH_FILE:-$DATA/bench_${MINUTES}min_128k_44k_stereo.mp3}
make_bench_mp3 "$FILE" $MINUTES

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$BUILD_DIR/CMakeCache.txt"; then
  echo "bench: $BUILD_DIR is not a Release build; set BUILD_DIR to a Release build folder" >&2
  exit 1
fi
cmake --build "$BUILD_DIR" -j2 --target quorvel-bench >/dev/null
BENCH="$BUILD_DIR/bench/quorvel/quorvel-bench"

OUT=$(mktemp -d "$DATA/output.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

# Ten cut points spread evenly over the frames; mp3splt gets the same points as times
# (the end of frame p, 1152 samples a frame).
FRAMES=$("$BENCH" index "$FILE" | sed -n 's/^frames=//p')
RATE=$("$BENCH" index "$FILE" | sed -n 's/^samplerate=//p')
POINTS=()
TIMES=(0.0)
for k in $(seq 1 10); do
  p=$((FRAMES * k / 11 - 1))
  POINTS+=("$p")
  TIMES+=("$(awk -v p="$p" -v r="$RATE" 'BEGIN { s = (p + 1) * 1152 / r; printf "%d.%05.2f", int(s / 60), s - 60 * int(s / 60) }')")
done
TIMES+=(EOF)

# The ten pieces the merges join: the first ten of our own split.
mkdir -p "$OUT/pieces"
"$BENCH" split "$FILE" "$OUT/pieces" "${POINTS[@]}" >/dev/null
PIECES=()
for k in $(seq 0 9); do PIECES+=("$OUT/pieces/$(basename "$FILE").$k.MP3"); done

now() { date +%s%N; }
# wall CMD: seconds of one run of the shell command CMD.
wall() { local t0 t1; t0=$(now); eval "$1" >/dev/null 2>&1; t1=$(now); awk -v d=$((t1 - t0)) 'BEGIN { printf "%.4f\n", d / 1e9 }'; }
# inner CMD KEY: the KEY=value seconds that our command prints about its own work.
inner() { eval "$1" 2>/dev/null | sed -n "s/^$2=//p"; }

declare -a LINES=()
# compare NAME TARGET OURS_KIND "OUR CMD" "PEER CMD" "PREP": RUNS rounds running both in turn
# (PREP first each time), after one warm-up of each. OURS_KIND is "wall" or the key of the time
# our command prints.
compare() {
  local name=$1 target=$2 kind=$3 ours_cmd=$4 peer_cmd=$5 prep=${6:-true} a=() b=() ours peer ratio
  eval "$prep"; eval "$ours_cmd" >/dev/null 2>&1; eval "$prep"; eval "$peer_cmd" >/dev/null 2>&1
  for _ in $(seq "$RUNS"); do
    eval "$prep"
    if [ "$kind" = wall ]; then a+=("$(wall "$ours_cmd")"); else a+=("$(inner "$ours_cmd" "$kind")"); fi
    eval "$prep"
    b+=("$(wall "$peer_cmd")")
  done
  ours=$(printf '%s\n' "${a[@]}" | median_s)
  peer=$(printf '%s\n' "${b[@]}" | median_s)
  ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-10s ours %7.3f s (%s)   peer %7.3f s   ratio %5s   target %s\n' \
    "$name" "$ours" "$kind" "$peer" "$ratio" "$target"
  LINES+=("ratio $name $ratio target $target")
}

echo "== $(basename "$FILE"): $(stat -c %s "$FILE") bytes, $FRAMES frames, $RUNS runs per median, warm cache"
echo "== cut points: ${POINTS[*]}"
CLEAN_SPLIT="rm -rf '$OUT/split' && mkdir -p '$OUT/split'"
compare split 1.5 write_seconds \
  "'$BENCH' split '$FILE' '$OUT/split' ${POINTS[*]}" "cp '$FILE' '$OUT/split/copy.mp3'" "$CLEAN_SPLIT"
compare split-tool 1 wall \
  "'$BENCH' split '$FILE' '$OUT/split' ${POINTS[*]}" \
  "mp3splt -q -d '$OUT/split' -o @n '$FILE' ${TIMES[*]}" "$CLEAN_SPLIT"
compare merge 1.5 job_seconds \
  "'$BENCH' merge '$OUT/merged.mp3' ${PIECES[*]}" "cat ${PIECES[*]} > '$OUT/cat.mp3'"
compare merge-tool 1 wall \
  "'$BENCH' merge '$OUT/merged.mp3' ${PIECES[*]}" "mp3wrap '$OUT/wrap.mp3' ${PIECES[*]}" \
  "rm -f '$OUT/wrap_MP3WRAP.mp3'"
compare wav-export 1.2 wall \
  "'$BENCH' wav '$FILE' '$OUT/ours.wav'" "mpg123 -q -w '$OUT/peer.wav' '$FILE'"

# Peak memory: the maximum resident set of one run, in MB, from GNU time (%M, kilobytes).
# peak_mb "CMD": runs CMD once and prints its peak in MB with one decimal.
peak_mb() {
  local kb
  /usr/bin/time -o "$OUT/peak.txt" -f '%M' bash -c "$1" >/dev/null 2>&1 || true
  kb=$(tail -1 "$OUT/peak.txt")
  awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }'
}
if [ -x /usr/bin/time ]; then
  MERGE_PEAK=$(peak_mb "'$BENCH' merge '$OUT/merged.mp3' ${PIECES[*]}")
  WAV_PEAK=$(peak_mb "'$BENCH' wav '$FILE' '$OUT/ours.wav'")
  printf '%-10s merge %s MB, wav export %s MB (peak resident set)   target 64\n' peak "$MERGE_PEAK" "$WAV_PEAK"
  LINES+=("ratio merge_peak_mb $MERGE_PEAK target 64")
  LINES+=("ratio wav_peak_mb $WAV_PEAK target 64")
else
  echo "bench: /usr/bin/time is missing (apt-get install time); peak memory not measured" >&2
fi

# The merge of the pieces gives the source's frames back (the split wrote them byte for byte).
cmp -s "$OUT/merged.mp3" "$OUT/cat.mp3" || { echo "bench: merge output differs from cat of the pieces" >&2; exit 1; }
echo "== nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%s\n' "${LINES[@]}"
