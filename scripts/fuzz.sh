#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
# BUILD_DIR may name an existing build of the same configuration (CI reuses its ASan+UBSan build).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
SECS=${1:-20}
B=${BUILD_DIR:-build-fuzz}
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$B" $(generator_args "$B") $SANITIZER_CMAKE_ARGS >/dev/null
cmake --build "$B" -j"$(nproc)" --target fuzz_all
for t in "$B"/fuzz/*/fuzz_*; do
  [ -f "$t" ] && [ -x "$t" ] || continue
  name=$(basename "$t"); corpus=$B/corpus/$name; mkdir -p "$corpus"
  seeds=fuzz/$(basename "$(dirname "$t")")/seeds
  echo "== $name for ${SECS}s"
  "$t" -max_total_time="$SECS" -max_len=65536 -timeout=10 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" )
done
