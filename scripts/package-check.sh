#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a Release build folder (default build/) and checks it as Debian
# checks its archive: lintian with no error and no warning, AppStream data valid at the pedantic
# level. Run by CI after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$BUILD_DIR" && cpack -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)
echo "package: $(basename "$deb")"
# Overrides, each with its reason, live in packaging/lintian-overrides (installed in the package).
lintian --fail-on error,warning --display-info --no-tag-display-limit "$deb"
for f in packaging/*.metainfo.xml; do
  appstreamcli validate --no-net --pedantic "$f"
done
echo "package check passed"
