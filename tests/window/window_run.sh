#!/usr/bin/env bash
# Plays a few frames of the windowed loop on a virtual X display: the window,
# its GL context, the device input and the sound backend start and shut down
# cleanly. Skipped (exit 77) where xvfb-run is missing; scripts/deps.sh
# installs it.
#   tests/window/window_run.sh SWIPERUN
set -uo pipefail
binary=$1
if ! command -v xvfb-run > /dev/null; then
  echo "window_run: SKIPPED: xvfb-run is not installed (Debian package xvfb)"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/swiperun-window-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

xvfb-run -a "$binary" --frames 30 --save-dir "$scratch/save" > "$scratch/out" 2> "$scratch/err"
code=$?
cat "$scratch/out"
cat "$scratch/err" >&2
if [ "$code" -ne 0 ]; then
  echo "window_run: the windowed run of 30 frames ended with code $code" >&2
  exit 1
fi
