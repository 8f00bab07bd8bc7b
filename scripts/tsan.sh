#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests labelled "tsan" (the threaded code) with clang's ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
bash scripts/setup.sh
B=build-tsan
CC=clang CXX=clang++ cmake -S . -B "$B" $(generator_args "$B") -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 \
  -DCMAKE_CXX_FLAGS_NONE=-gline-tables-only -DQUORVEL_SANITIZE=thread >/dev/null
targets=$(ctest --test-dir "$B" -L tsan -N | sed -n 's/^ *Test *#[0-9]*: *//p')
[ -n "$targets" ] || { echo "no tests labelled tsan"; exit 0; }
cmake --build "$B" -j"$(nproc)" --target $targets
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
bash scripts/with-pulse.sh ctest --test-dir "$B" -L tsan --output-on-failure
