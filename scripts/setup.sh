#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need (only the missing ones).
set -euo pipefail
PKGS="qt6-base-dev qt6-multimedia-dev qt6-translations-l10n libmpg123-dev libtag1-dev cmake ninja-build g++ pkg-config
 fonts-wqy-microhei xvfb xauth imagemagick pulseaudio pulseaudio-utils
 sox lame mpg123 mp3splt mp3wrap clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev lintian"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q || true
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing
fi
