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
# The programs carry the distribution's hardening: read-only relocations, immediate binding and
# fortified library calls.
dpkg-deb -x "$deb" "$out/root"
for exe in "$out"/root/usr/bin/*; do
  name=$(basename "$exe")
  # Read whole before grep: with pipefail, grep -q ending early would fail the pipe.
  segments=$(readelf -lW "$exe"); dynamic=$(readelf -dW "$exe"); symbols=$(readelf --dyn-syms -W "$exe")
  grep -q GNU_RELRO <<<"$segments" || { echo "$name: no RELRO" >&2; exit 1; }
  grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || { echo "$name: no immediate binding" >&2; exit 1; }
  grep -Eq '__[a-z]+_chk@' <<<"$symbols" || { echo "$name: no fortified calls" >&2; exit 1; }
done
echo "hardening: relro, bindnow, fortify in $(ls "$out"/root/usr/bin | tr '\n' ' ')"
for f in packaging/*.metainfo.xml; do
  appstreamcli validate --no-net --pedantic "$f"
done
echo "package check passed"
