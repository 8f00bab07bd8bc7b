#!/usr/bin/env bash
# Builds with ThreadSanitizer and runs the tests labelled "tsan" (the threaded code).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-tsan BUILD_TYPE=Debug CMAKE_ARGS="-DQUORVEL_SANITIZE=thread" \
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/scripts/tsan.supp" CTEST_ARGS="-L tsan" \
  bash scripts/test.sh
