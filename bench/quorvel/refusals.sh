#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the refusals of quorvel-bench's output commands on small copies of a test fixture:
#   merge A A, merge A A B (the output is an input): error, exit status 1, A untouched;
#   split (plain and --exact) on a missing file, a folder or a named pipe: error naming the file,
#   exit status 1, nothing written;
#   split, merge (plain and --exact) and wav of a file without frames: exit status 1, nothing
#   written;
#   merge, split --exact and wav into a name taken by a named pipe: they return, exit status 1;
#   outputs named by a symbolic link: the link is replaced, its target untouched.
#   split (plain and --exact) at cut points that would make a piece without audio frames: error,
#   exit status 1, nothing written;
#   cue-import of a sheet that gives nothing (empty, binary, no track): error, exit status 1;
#   a UTF-16 sheet with a byte order mark is read.
#   bash bench/quorvel/refusals.sh QUORVEL_BENCH FIXTURE.mp3
set -uo pipefail
BENCH=$1
FIXTURE=$2
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cp "$FIXTURE" "$T/a.mp3"
head -c 20000 "$FIXTURE" >"$T/b.mp3"
sum=$(md5sum <"$T/a.mp3")

# expect_refusal WHAT CMD...: the command must end (a pipe must not block it) with status 1.
expect_refusal() {
  local what=$1 rc
  shift
  timeout 60 "$@" >"$T/stdout" 2>"$T/stderr"
  rc=$?
  [ "$rc" -eq 1 ] || fail "$what: exit status $rc, expected 1"
  [ -s "$T/stderr" ] || fail "$what: no error message"
}

expect_refusal "merge a a" "$BENCH" merge "$T/a.mp3" "$T/a.mp3"
[ "$(md5sum <"$T/a.mp3")" = "$sum" ] || fail "merge a a changed a.mp3"
expect_refusal "merge a a b" "$BENCH" merge "$T/a.mp3" "$T/a.mp3" "$T/b.mp3"
[ "$(md5sum <"$T/a.mp3")" = "$sum" ] || fail "merge a a b changed a.mp3"
ln "$T/a.mp3" "$T/a-link.mp3"
expect_refusal "merge into a hard link of an input" "$BENCH" merge "$T/a-link.mp3" "$T/b.mp3" "$T/a.mp3"
[ "$(md5sum <"$T/a.mp3")" = "$sum" ] || fail "merge over a link changed a.mp3"

mkdir "$T/out" "$T/folder.mp3"
mkfifo "$T/pipe.mp3"
for exact in "" --exact; do
  for source in "$T/missing.mp3" "$T/folder.mp3" "$T/pipe.mp3"; do
    what="split $exact $(basename "$source")"
    expect_refusal "$what" "$BENCH" split "$source" "$T/out" $exact 10
    grep -qF "$source" "$T/stderr" || fail "$what: the message does not name the file"
    [ -z "$(ls -A "$T/out")" ] || fail "$what wrote: $(ls -A "$T/out")"
  done
  grep -qF "命名管道" "$T/stderr" || fail "split $exact of a pipe: the message does not say why"
done

# A file without frames: nothing is written by any command, and the message says why.
head -c 5000 /dev/zero | tr '\0' 'x' >"$T/text.mp3"
for exact in "" --exact; do
  expect_refusal "split $exact of a file without frames" "$BENCH" split "$T/text.mp3" "$T/out" $exact 10
  grep -qF "没有" "$T/stderr" || fail "split $exact of a file without frames: the message does not say why"
  expect_refusal "merge $exact of a file without frames" "$BENCH" merge "$T/out/m.mp3" $exact "$T/text.mp3"
  [ -z "$(ls -A "$T/out")" ] || fail "split/merge $exact of a file without frames wrote: $(ls -A "$T/out")"
done
expect_refusal "wav of a file without frames" "$BENCH" wav "$T/text.mp3" "$T/out/t.wav"
[ -z "$(ls -A "$T/out")" ] || fail "wav of a file without frames wrote: $(ls -A "$T/out")"

# Output names taken by a named pipe: every writer returns with the reason.
mkfifo "$T/out/pipe.mp3" "$T/out/a_0.mp3"
expect_refusal "merge into a pipe" "$BENCH" merge "$T/out/pipe.mp3" "$T/a.mp3"
expect_refusal "merge --exact into a pipe" "$BENCH" merge "$T/out/pipe.mp3" --exact "$T/a.mp3"
expect_refusal "wav into a pipe" "$BENCH" wav "$T/a.mp3" "$T/out/pipe.mp3"
expect_refusal "split --exact into a pipe" "$BENCH" split "$T/a.mp3" "$T/out" --exact 10
grep -qF "命名管道" "$T/stderr" || fail "split --exact into a pipe: the message does not say why"
rm -f "$T/out/pipe.mp3" "$T/out/a_0.mp3" "$T/out/a_1.mp3"

# Outputs named by a symbolic link replace the link, never what it points at.
echo victim >"$T/victim.txt"
ln -s "$T/victim.txt" "$T/out/m.mp3"
ln -s "$T/victim.txt" "$T/out/w.wav"
ln -s "$T/victim.txt" "$T/out/a_0.mp3"
"$BENCH" merge "$T/out/m.mp3" "$T/a.mp3" >/dev/null || fail "merge into a link"
"$BENCH" wav "$T/a.mp3" "$T/out/w.wav" >/dev/null || fail "wav into a link"
"$BENCH" split "$T/a.mp3" "$T/out" --exact 10 >/dev/null 2>&1 || fail "split --exact into a link"
[ "$(cat "$T/victim.txt")" = victim ] || fail "a write went through a link"
for f in m.mp3 w.wav a_0.mp3; do
  [ -L "$T/out/$f" ] && fail "$f is still a link"
  [ -s "$T/out/$f" ] || fail "$f was not written"
done
[ -z "$(ls -A "$T/out" | grep '^\.')" ] || fail "hidden files left: $(ls -A "$T/out")"
rm -rf "$T/out"/* "$T/out"/.[!.]* 2>/dev/null

# Two points on one frame, a point on the last frame, before the start or past the end.
frames=$("$BENCH" index "$T/a.mp3" | sed -n 's/^frames=//p')
[ -n "$frames" ] || fail "index a: no frame count"
for points in "10 10" "$((frames - 1))" "0 0" "-3" "$((frames + 5))"; do
  for exact in "" --exact; do
    expect_refusal "split at $points $exact" "$BENCH" split "$T/a.mp3" "$T/out" $exact $points
    grep -qF "没有音频帧" "$T/stderr" || fail "split at $points $exact: the message does not say why"
    [ -z "$(ls -A "$T/out")" ] || fail "split at $points $exact wrote: $(ls "$T/out")"
    rm -f "$T/out"/*
  done
done

# Sheets that give no cut point.
: >"$T/empty.cue"
head -c 3000 "$FIXTURE" >"$T/junk.cue"
printf 'TITLE "x"\n' >"$T/none.cue"
for sheet in empty junk none; do
  expect_refusal "cue-import of the $sheet sheet" "$BENCH" cue-import "$T/a.mp3" "$T/$sheet.cue"
  grep -qF "$sheet.cue" "$T/stderr" || fail "cue-import of the $sheet sheet: the message does not name it"
done
expect_refusal "cue-import of binary data" "$BENCH" cue-import "$T/a.mp3" "$T/junk.cue"
grep -qF "不是文本文件" "$T/stderr" || fail "cue-import of binary data: the message does not say why"
{ printf '\xff\xfe'; printf 'TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n' \
    | iconv -f UTF-8 -t UTF-16LE; } >"$T/wide.cue"
# 1 s lies nearest the start of frame 38 (on the player's clock): the cut is the frame before it.
[ "$("$BENCH" cue-import "$T/a.mp3" "$T/wide.cue")" = "37" ] || fail "cue-import of a UTF-16 sheet"

# The normal cases still work.
"$BENCH" merge "$T/m.mp3" "$T/a.mp3" "$T/b.mp3" >/dev/null || fail "merge a b"
"$BENCH" split "$T/a.mp3" "$T/out" 10 >/dev/null || fail "split a"
[ "$status" -eq 0 ] && echo "refusals: all passed"
exit $status
