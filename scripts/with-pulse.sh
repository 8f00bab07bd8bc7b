#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a PulseAudio server that plays into a null sink, so sound tests have a
# real output device; the server is stopped afterwards. The command's exit code is returned.
set -u
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
  export XDG_RUNTIME_DIR=$(mktemp -d)
fi
chmod 700 "$XDG_RUNTIME_DIR"
started=0; keep=""
if command -v pulseaudio >/dev/null 2>&1; then
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
      --load="module-null-sink sink_name=test_null" --load=module-native-protocol-unix \
      --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" && started=1
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  # A silent keep-alive stream stops the idle null sink from running ahead of real time.
  pacat --playback --latency-msec=20 </dev/zero >/dev/null 2>&1 & keep=$!
  for _ in $(seq 100); do
    lat=$(pactl list sinks 2>/dev/null | sed -n 's/.*Latency: \([0-9]*\) usec.*/\1/p' | head -1)
    [ -n "$lat" ] && [ "$lat" -lt 100000 ] && break
    sleep 0.1
  done
fi
"$@"; rc=$?
[ -n "$keep" ] && kill "$keep" 2>/dev/null
[ "$started" = 1 ] && pulseaudio --kill 2>/dev/null
exit $rc
