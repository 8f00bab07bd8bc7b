# SPDX-License-Identifier: GPL-3.0-or-later
# Shared pieces of the benchmark scripts (sourced, not run).

# make_bench_mp3 FILE MINUTES: the Quorvel benchmarks' input, unless FILE exists. A sweep on the
# left, pink noise on the right, with tremolo, so that frames differ as in music; 128 kbit/s CBR
# with an ID3v2 tag. The piped WAV header cannot carry the length (-V1 keeps sox quiet about it);
# lame reads to the end of the pipe. -R makes the noise the same on every machine.
make_bench_mp3() {
  local file=$1 minutes=$2
  [ -s "$file" ] && return 0
  echo "== generating $file ($minutes minutes, sox + lame)"
  mkdir -p "$(dirname "$file")"
  sox -V1 -R -D -n -r 44100 -c 2 -b 16 -t wav - synth $((minutes * 60)) sine 110-1760 pinknoise \
      tremolo 3 60 vol 0.5 \
    | lame --quiet --cbr -b 128 --add-id3v2 --tt "Quorvel bench" - "$file.part"
  mv "$file.part" "$file"
}

# make_tamsor_mp3 FILE MINUTES: the Tamsor benchmarks' input (two sweeps, joint stereo, no tag),
# unless FILE exists.
make_tamsor_mp3() {
  local file=$1 minutes=$2
  [ -s "$file" ] && return 0
  echo "making a ${minutes}-minute 128 kbit/s 44.1 kHz stereo MP3 in $file (sox + lame) ..."
  mkdir -p "$(dirname "$file")"
  sox -V1 -R -D -n -r 44100 -c 2 -b 16 -t wav - synth $((minutes * 60)) \
    sine 220-1760 sine 330-990 tremolo 5 90 vol 0.8 \
    | lame --quiet -m j --cbr -b 128 - "$file.tmp"
  mv "$file.tmp" "$file"
}

# median_s: the median of the numbers on stdin (seconds), printed with three decimals.
median_s() { sort -g | awk '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }

# median_ns: the median of the numbers on stdin (nanoseconds), printed in seconds.
median_ns() {
  sort -n | awk '{ a[NR] = $1 } END {
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.3f\n", m / 1e9 }'
}

# median_low: the lower middle of the whole numbers on stdin, as they are.
median_low() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# elapsed "CMD": the wall time of CMD (output dropped) in nanoseconds.
elapsed() {
  local t0 t1
  t0=$(date +%s%N)
  eval "$1" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(( t1 - t0 ))
}

# compare NAME TARGET "OUR CMD" "PEER CMD": a warm-up run of each, then RUNS rounds of both, paired;
# prints the medians and adds "ratio NAME VALUE target TARGET" (ours / peer) to the array LINES.
# COMPARE_WIDTH sets the name column (default 8); COMPARE_SHOW=1 also prints both commands.
compare() {
  local name=$1 target=$2 ours peer ratio a=() b=() shown=""
  eval "$3" >/dev/null 2>&1; eval "$4" >/dev/null 2>&1
  for _ in $(seq "$RUNS"); do
    a+=("$(elapsed "$3")")
    b+=("$(elapsed "$4")")
  done
  ours=$(printf '%s\n' "${a[@]}" | median_ns)
  peer=$(printf '%s\n' "${b[@]}" | median_ns)
  ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  [ "${COMPARE_SHOW:-0}" = 1 ] && shown="   ($3 | $4)"
  printf "%-${COMPARE_WIDTH:-8}s ours %8.3f s   peer %8.3f s   ratio %5s   target %s%s\n" \
    "$name" "$ours" "$peer" "$ratio" "$target" "$shown"
  LINES+=("ratio $name $ratio target $target")
}
