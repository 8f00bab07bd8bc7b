#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
SECS=${1:-20}
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DQUORVEL_FUZZ=ON \
  -DQUORVEL_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_all
for t in build-fuzz/fuzz/*/fuzz_*; do
  [ -f "$t" ] && [ -x "$t" ] || continue
  name=$(basename "$t"); corpus=build-fuzz/corpus/$name; mkdir -p "$corpus"
  seeds=fuzz/$(basename "$(dirname "$t")")/seeds
  echo "== $name for ${SECS}s"
  "$t" -max_total_time="$SECS" -max_len=65536 -timeout=10 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" )
done
