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
