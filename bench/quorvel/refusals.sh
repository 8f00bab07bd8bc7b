#!/usr/bin/env bash
# Checks the refusals of quorvel-bench's output commands on small copies of a test fixture:
#   merge A A, merge A A B (the output is an input): error, exit status 1, A untouched;
#   split on a missing file, a folder or a named pipe: error naming the file, exit status 1,
#   nothing written.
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
for source in "$T/missing.mp3" "$T/folder.mp3" "$T/pipe.mp3"; do
  expect_refusal "split $(basename "$source")" "$BENCH" split "$source" "$T/out" 10
  grep -qF "$source" "$T/stderr" || fail "split $(basename "$source"): the message does not name the file"
  [ -z "$(ls -A "$T/out")" ] || fail "split $(basename "$source") wrote: $(ls "$T/out")"
done
grep -qF "命名管道" "$T/stderr" || fail "split of a pipe: the message does not say why"

# The normal cases still work.
"$BENCH" merge "$T/m.mp3" "$T/a.mp3" "$T/b.mp3" >/dev/null || fail "merge a b"
"$BENCH" split "$T/a.mp3" "$T/out" 10 >/dev/null || fail "split a"
[ "$status" -eq 0 ] && echo "refusals: all passed"
exit $status
