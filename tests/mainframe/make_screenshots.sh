#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the main window under Xvfb with a generated 150-second MP3 open and cut points
# set: docs/screenshots/main-window.png, main-menu-file.png and main-menu-cutpoints.png; and the
# window's own picture (offscreen) at three zooms: main-zoom-1.png, main-zoom-5.png and
# main-zoom-all.png; and, offscreen, a two-hour file whose levels are still being measured:
# main-levels-measuring.png.
# Usage: tests/mainframe/make_screenshots.sh [build folder]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build}
cmake --build "$build" --target shot_mainframe -j2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Two and a half minutes of changing tones with pauses, so that the waveform has a shape worth looking at.
sox -R -D -n -r 44100 -c 2 -b 16 "$work/a.wav" synth 150 sine 110-880 sine 220-660 \
  tremolo 0.4 80 tremolo 3 40 fade t 1 150 4 vol 0.8
lame --quiet -b 128 "$work/a.wav" "$work/访谈 2024.mp3"

shoot() { # name [menu index]
  xvfb-run -a -s "-screen 0 1240x760x24" bash -c '
    "$1" "$2" $4 > "$3.out" 2>/dev/null &
    pid=$!
    for _ in $(seq 1 300); do grep -q READY "$3.out" 2>/dev/null && break; sleep 0.1; done
    import -window root "$3"
    kill "$pid"; wait "$pid" 2>/dev/null || true
  ' _ "$build/tests/mainframe/shot_mainframe" "$work/访谈 2024.mp3" "$work/$1" "${2:-}"
  mkdir -p "$repo/docs/screenshots"
  cp "$work/$1" "$repo/docs/screenshots/$1"
}
shoot main-window.png
shoot main-menu-file.png 0
shoot main-menu-cutpoints.png 1
# Ten minutes of the same, so that the whole file is wider than the panel at five frames.
sox -R -D -n -r 44100 -c 2 -b 16 "$work/b.wav" synth 600 sine 110-880 sine 220-660 \
  tremolo 0.4 80 tremolo 3 40 fade t 1 600 4 vol 0.6
lame --quiet -b 128 "$work/b.wav" "$work/讲座.mp3"
for zoom in 1 5 all; do
  QT_QPA_PLATFORM=offscreen "$build/tests/mainframe/shot_mainframe" "$work/讲座.mp3" \
    --zoom "$zoom" "$repo/docs/screenshots/main-zoom-$zoom.png" 2>/dev/null
done
# Twelve copies of that back to back: long enough that the levels are still being measured.
for _ in $(seq 12); do cat "$work/讲座.mp3"; done > "$work/讲座合集.mp3"
QT_QPA_PLATFORM=offscreen "$build/tests/mainframe/shot_mainframe" "$work/讲座合集.mp3" \
  --levels "$repo/docs/screenshots/main-levels-measuring.png" 2>/dev/null
echo "screenshots in $repo/docs/screenshots"
