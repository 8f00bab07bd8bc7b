#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks quorvel-bench pieces on a copy of a test fixture and a CUE sheet with 20-character
# Chinese titles (made here): one "file=PATH" line per piece, named "NN 标题.mp3" from the
# sheet and "<source name> NN.mp3" without a title, each starting with an ID3v2.3 tag; a missing
# source is refused with exit status 1 and nothing written.
#   bash bench/quorvel/pieces.sh QUORVEL_BENCH FIXTURE.mp3
set -uo pipefail
BENCH=$1
FIXTURE=$2
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cp "$FIXTURE" "$T/歌曲.mp3"
T1="第一乐章黄河船夫曲之一二三四五六七八九十"
T2="第二乐章黄河颂之一二三四五六七八九十一二"
cat >"$T/sheet.cue" <<CUE
PERFORMER "上海交响乐团"
TITLE "黄河协奏曲"
FILE "歌曲.mp3" MP3
  TRACK 01 AUDIO
    TITLE "$T1"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "$T2"
    INDEX 01 00:00:40
CUE
mkdir "$T/out"
out=$("$BENCH" pieces "$T/歌曲.mp3" "$T/out" --cue "$T/sheet.cue" 2>"$T/err") || fail "pieces with a sheet: exit $?"
expected="file=$T/out/01 $T1.mp3
file=$T/out/02 $T2.mp3"
[ "$out" = "$expected" ] || fail "pieces with a sheet printed: $out"
for f in "$T/out/"*.mp3; do
  [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = "ID3003" ] || fail "no ID3v2.3 tag in front of $f"
done

mkdir "$T/out2"
out=$("$BENCH" pieces "$T/歌曲.mp3" "$T/out2" 20 2>"$T/err") || fail "pieces at a point: exit $?"
expected="file=$T/out2/歌曲 01.mp3
file=$T/out2/歌曲 02.mp3"
[ "$out" = "$expected" ] || fail "pieces without titles printed: $out"

mkdir "$T/out3"
"$BENCH" pieces "$T/missing.mp3" "$T/out3" >/dev/null 2>&1
rc=$?
[ "$rc" = 1 ] || fail "a missing source: exit $rc"
[ -z "$(ls -A "$T/out3")" ] || fail "a missing source wrote files"
exit $status
