#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every output operation of both drivers against hostile sources and hostile output names and
# checks what a user must be able to rely on:
#   - every run ends (a named pipe never blocks a writer);
#   - a run that wrote nothing, or reported a failure, does not exit 0;
#   - no output is ever empty;
#   - a symbolic link with an output's name is never written through (its target is unchanged);
#   - the sources are never changed.
#   bash tests/sweep/driver_sweep.sh QUORVEL_BENCH TAMSOR_BENCH
set -uo pipefail
QB=$1
TB=$2
T=$(mktemp -d)
trap 'chmod -R u+w "$T" 2>/dev/null; rm -rf "$T"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

SRC="$T/src"
mkdir "$SRC"
# Six seconds of tone, long enough for every cut and split below.
sox -q -n -r 44100 -c 2 -b 16 "$T/tone.wav" synth 6 sine 440 vol 0.5
lame --quiet -b 128 "$T/tone.wav" "$SRC/good.mp3"
cp "$SRC/good.mp3" "$SRC/good2.mp3"
FIXTURE="$SRC/good.mp3"
: >"$SRC/empty.mp3"
head -c 60000 /dev/urandom | tr -d '\377' >"$SRC/garbage.mp3"
head -c 5000 "$FIXTURE" >"$SRC/truncated.mp3"
mkdir "$SRC/folder.mp3"
mkfifo "$SRC/pipe.mp3"
# A RIFF/WAVE file named like an MP3.
{ printf 'RIFF'; printf '\x24\x00\x01\x00'; printf 'WAVEfmt '; printf '\x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00';
  printf 'data\x00\x00\x01\x00'; head -c 65536 /dev/zero; } >"$SRC/wave.mp3"
sums=$(cd "$SRC" && md5sum good.mp3 good2.mp3 garbage.mp3 truncated.mp3 wave.mp3)

# The operations, with @S for the source, @O for an output folder and @F for an output file.
OPS=(
  "$QB split @S @O 40 120"
  "$QB split @S @O --exact 40 120"
  "$QB merge @F @S $SRC/good2.mp3"
  "$QB merge @F --exact @S $SRC/good2.mp3"
  "$QB wav @S @F"
  "$TB cut @S @O 00:00:01.00 00:00:03.00"
  "$TB cut @S @O 00:00:01.00 00:00:03.00 --exact"
  "$TB split @S @O 30000"
  "$TB split @S @O 30000 --exact"
  "$TB splittime @S @O 2"
  "$TB splittime @S @O 2 --exact"
  "$TB merge @O @S $SRC/good2.mp3"
  "$TB merge @O --exact @S $SRC/good2.mp3"
)

# run DIR OP SOURCE: runs one operation with its outputs in DIR; sets rc and lists outputs.
run() {
  local dir=$1 op=$2 source=$3 cmd
  cmd=${op//@S/$source}
  cmd=${cmd//@O/$dir}
  cmd=${cmd//@F/$dir/out.bin}
  # shellcheck disable=SC2086
  timeout 60 $cmd >"$T/stdout" 2>"$T/stderr" </dev/null
  rc=$?
  if [ "$rc" -eq 124 ]; then
    fail "hang: $cmd"
  fi
}

# outputs DIR: the regular files a run left in DIR.
outputs() { find "$1" -maxdepth 1 -type f -printf '%f\n' | sort; }

n=0
for op in "${OPS[@]}"; do
  # 1. The operation on a good source, to learn the names it writes.
  n=$((n + 1))
  D="$T/run$n"
  mkdir "$D"
  run "$D" "$op" "$SRC/good.mp3"
  names=$(outputs "$D")
  if [ "$rc" -ne 0 ] || [ -z "$names" ]; then
    fail "good source: status $rc, outputs '$names': $op"
    continue
  fi
  for f in $names; do
    [ -s "$D/$f" ] || fail "empty output $f: $op"
  done

  # 2. Hostile sources: the run ends, reports a failure and writes nothing empty; a run that
  # wrote nothing or printed a failure does not end with status 0.
  for bad in empty garbage truncated folder pipe wave missing; do
    n=$((n + 1))
    D="$T/run$n"
    mkdir "$D"
    run "$D" "$op" "$SRC/$bad.mp3"
    written=$(outputs "$D")
    for f in $written; do
      [ -s "$D/$f" ] || fail "$bad source: empty output $f: $op"
    done
    if [ "$rc" -eq 0 ] && [ -z "$written" ]; then
      fail "$bad source: status 0 with nothing written: $op"
    fi
    if [ "$rc" -eq 0 ] && grep -q "失败\|出错\|已跳过" "$T/stdout" "$T/stderr"; then
      fail "$bad source: status 0 after a reported failure: $op"
    fi
  done

  # 3. Hostile output names: a pipe or a link in place of each output the good run wrote.
  for f in $names; do
    for kind in pipe link folder; do
      n=$((n + 1))
      D="$T/run$n"
      mkdir "$D"
      echo "victim" >"$T/victim.txt"
      case $kind in
        pipe) mkfifo "$D/$f" ;;
        link) ln -s "$T/victim.txt" "$D/$f" ;;
        folder) mkdir "$D/$f" ;;
      esac
      run "$D" "$op" "$SRC/good.mp3"
      [ "$(cat "$T/victim.txt")" = "victim" ] || fail "wrote through a link named $f: $op"
      case $kind in
        pipe) [ -p "$D/$f" ] && [ "$rc" -eq 0 ] && fail "status 0 with a pipe left as $f: $op" ;;
        folder) [ "$rc" -eq 0 ] && fail "status 0 with a folder named $f: $op" ;;
      esac
      [ -p "$D/$f" ] && rm -f "$D/$f"
    done
  done
done

# 4. An output folder that is a file.
: >"$T/not-a-folder"
for op in "${OPS[@]}"; do
  case $op in *@F*) continue ;; esac
  run "$T/not-a-folder" "$op" "$SRC/good.mp3"
  [ "$rc" -ne 0 ] || fail "status 0 with a file as the output folder: $op"
done

# 5. Scans refuse what is not a readable regular file.
for bad in folder pipe missing; do
  timeout 60 "$TB" scan "$SRC/$bad.mp3" >"$T/stdout" 2>"$T/stderr" </dev/null
  rc=$?
  [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "scan of $bad: status $rc"
done
timeout 60 "$TB" scan /dev/zero >/dev/null 2>&1 </dev/null
rc=$?
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "scan of a device: status $rc"

[ "$(cd "$SRC" && md5sum good.mp3 good2.mp3 garbage.mp3 truncated.mp3 wave.mp3)" = "$sums" ] ||
  fail "a source was changed"
[ "$status" -eq 0 ] && echo "driver sweep: $n runs, all passed"
exit $status
