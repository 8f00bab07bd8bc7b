#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshot of the main window with a CUE sheet of a generated 150-second recording imported,
# drawn offscreen with the WenQuanYi font: docs/screenshots/main-cue-loaded.png.
# Usage: tests/cutpoints/make_screenshots.sh [build folder]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build}
cmake --build "$build" --target shot_cuesheet -j2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Five "tracks" of tones with a short pause between them.
parts=()
for f in 220 330 440 294 392; do
  sox -R -D -n -r 44100 -c 2 -b 16 "$work/t$f.wav" synth 28 sine $f sine $((f * 3 / 2)) \
    tremolo 2 60 fade t 0.5 28 1.5 vol 0.7
  sox -R -D -n -r 44100 -c 2 -b 16 "$work/p$f.wav" trim 0 2
  parts+=("$work/t$f.wav" "$work/p$f.wav")
done
sox "${parts[@]}" "$work/live.wav"
lame --quiet -b 128 "$work/live.wav" "$work/音乐会 2024.mp3"
cat > "$work/音乐会 2024.cue" <<'CUE'
PERFORMER "城市室内乐团"
TITLE "音乐会 2024"
FILE "音乐会 2024.mp3" MP3
  TRACK 01 AUDIO
    TITLE "序曲"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "慢板"
    INDEX 01 00:30:00
  TRACK 03 AUDIO
    TITLE "小步舞曲"
    INDEX 01 01:00:00
  TRACK 04 AUDIO
    TITLE "回旋曲"
    INDEX 01 01:30:00
  TRACK 05 AUDIO
    TITLE "终曲"
    INDEX 01 02:00:00
CUE
mkdir -p "$repo/docs/screenshots"
QT_QPA_PLATFORM=offscreen "$build/tests/cutpoints/shot_cuesheet" "$work/音乐会 2024.mp3" \
  "$work/音乐会 2024.cue" "$repo/docs/screenshots/main-cue-loaded.png"
echo "screenshot in $repo/docs/screenshots/main-cue-loaded.png"
