#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds (Release) and starts Quorvel, or Tamsor with the argument "tamsor".
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
bash scripts/setup.sh
cmake -S . -B build $(generator_args build) -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ "${1:-}" = "tamsor" ]; then
  exec ./build/batch/ui/tamsor
fi
exec ./build/app/quorvel/quorvel
