#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts Quorvel, or Tamsor with the argument "tamsor".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ "${1:-}" = "tamsor" ]; then
  exec ./build/batch/ui/tamsor
fi
exec ./build/app/quorvel/quorvel
