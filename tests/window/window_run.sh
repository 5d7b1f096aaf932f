#!/usr/bin/env bash
# Plays a few frames of the windowed loop on a virtual X display, then a short
# replay, then (with xdotool) the watch button and back: the window, its GL
# context, the device input and the sound backend start and shut down cleanly,
# and a watched replay hands the window back. Skipped (exit 77) where xvfb-run
# is missing; scripts/deps.sh installs it.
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

# A replay in the window plays to its end and writes no save: one recorded
# headless, cut short.
"$binary" --headless --autoplay --mode tutorial --seed 3 --frames 7000 --save-dir "$scratch/rec" > /dev/null 2>&1
if [ ! -f "$scratch/rec/replays/tutorial-last.replay" ]; then
  echo "window_run: the headless tutorial kept no replay" >&2
  exit 1
fi
sed 's/^[0-9]* quit$/40 quit/' "$scratch/rec/replays/tutorial-last.replay" > "$scratch/short.replay"
xvfb-run -a "$binary" --replay "$scratch/short.replay" --save-dir "$scratch/untouched" > /dev/null 2> "$scratch/err"
code=$?
if [ "$code" -ne 0 ] || [ -e "$scratch/untouched" ]; then
  cat "$scratch/err" >&2
  echo "window_run: the replay in a window ended with code $code or wrote a save" >&2
  exit 1
fi

# With xdotool, the game's own watch button: a tap on easy's plays its best
# run, a second tap leaves it for a fresh run, and the game goes on.
if command -v xdotool > /dev/null; then
  mkdir -p "$scratch/watch/replays"
  printf '{\n"DataVersion": 1,\n"Unlock": 4\n}\n' > "$scratch/watch/settings.json"
  cp "$scratch/rec/replays/tutorial-last.replay" "$scratch/watch/replays/easy-best.replay"
  cat > "$scratch/taps.sh" <<TAPS
"$binary" --log --save-dir "$scratch/watch" 2> "$scratch/watch.err" &
game=\$!
sleep 4
xdotool mousemove 443 298 click 1   # easy's watch button on the 540 x 960 window
sleep 2
xdotool mousemove 270 480 click 1
sleep 2
kill -0 \$game && kill \$game
TAPS
  xvfb-run -a -s "-screen 0 540x960x24" bash "$scratch/taps.sh"
  if ! grep -q "replay: watching .*easy-best.replay" "$scratch/watch.err" ||
     ! grep -q "replay: left, back to a fresh run" "$scratch/watch.err"; then
    cat "$scratch/watch.err" >&2
    echo "window_run: the watch button did not play the replay and leave it" >&2
    exit 1
  fi
fi
