#!/usr/bin/env bash
# The game's window beside a Debian peer game's in one sitting: frames per
# second, every thread's CPU per frame and the game's own (main) thread's of
# this game in an endless autoplay run and at the title, and of Extreme Tux
# Racer in play, all at
# 540 x 960 on a virtual display with Mesa's software renderer, measured the
# same way for each (Mesa's own frame counter, the process's CPU ticks), so
# their ratios can be read against the renderer's targets. Prints a table
# and writes OUT/side-by-side.json.
#
#   scripts/side-by-side.sh [BUILD] [SECONDS]    (default: build, 10)
#
# Needs xvfb-run, xdotool and extremetuxracer (installed with apt when
# missing, as the rest of the report's tools are). Each program runs once;
# the machine's load moves single figures, so read the ratios of one sitting.
set -uo pipefail

build=${1:-build}
secs=${2:-10}
case "$build" in -h|--help) sed -n '2,14p' "$0"; exit 0 ;; esac
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$build/bench"
mkdir -p "$out"
game="$build/swiperun"
[ -x "$game" ] || { echo "side by side: no $game, build it first"; exit 1; }

need=()
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
command -v xdotool >/dev/null || need+=(xdotool)
[ -x /usr/games/etr ] || need+=(extremetuxracer)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing for the side-by-side figures: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"; } >/dev/null; then
    echo "side by side: could not install ${need[*]}; no table this time"
    exit 0
  fi
fi

scratch=$(mktemp -d)
# The peer reads its settings from the account's home (not $HOME): the
# player's own folder is kept aside and put back however this script ends.
peer_settings="$(getent passwd "$(id -u)" | cut -d: -f6)/.etr"
restore_peer_settings() {
  if [ -d "$scratch/etr-kept" ] || [ -e "$scratch/etr-absent" ]; then
    rm -rf "$peer_settings"
    [ -d "$scratch/etr-kept" ] && cp -a "$scratch/etr-kept" "$peer_settings"
  fi
  rm -rf "$scratch"
}
trap restore_peer_settings EXIT

# measure NAME "xdotool steps;..." COMMAND... -> "fps cpu_ms_per_frame main_thread_cpu_ms_per_frame"
# The program runs three seconds to settle (and one and a half after each
# step) before the counting starts.
measure() {
  local name=$1 steps=$2
  shift 2
  local dir="$scratch/$name"
  mkdir -p "$dir/hud"
  # shellcheck disable=SC2016 # expanded by the inner shell
  DIR="$dir" SECS="$secs" STEPS="$steps" xvfb-run -a -s "-screen 0 540x960x24" bash -c '
    export vblank_mode=0 GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=1 GALLIUM_HUD_DUMP_DIR="$DIR/hud"
    export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
    "$@" > "$DIR/log" 2>&1 &
    pid=$!
    sleep 3
    IFS=";"
    for step in $STEPS; do unset IFS; [ -n "$step" ] && xdotool $step; sleep 1.5; done
    unset IFS
    ticks0=$(awk "{print \$14+\$15}" /proc/$pid/stat)
    main0=$(awk "{print \$14+\$15}" /proc/$pid/task/$pid/stat)
    lines0=$(wc -l < "$DIR/hud/fps" 2>/dev/null || echo 0)
    sleep "$SECS"
    ticks1=$(awk "{print \$14+\$15}" /proc/$pid/stat)
    main1=$(awk "{print \$14+\$15}" /proc/$pid/task/$pid/stat)
    echo "$ticks0 $ticks1 $lines0 $main0 $main1" > "$DIR/marks"
    kill $pid; wait $pid 2>/dev/null
  ' _ "$@"
  python3 - "$dir" "$(getconf CLK_TCK)" "$secs" <<'PY'
import statistics, sys
folder, hz, secs = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
try:
    t0, t1, skip, m0, m1 = map(int, open(folder + "/marks").read().split())
    rates = [float(x) for x in open(folder + "/hud/fps").read().split()[skip:]]
except (OSError, ValueError):
    # The program ended before the counting did: say why, count nothing.
    try:
        tail = open(folder + "/log", errors="replace").read().strip().splitlines()[-3:]
    except OSError:
        tail = []
    print(f"side by side: {folder.rsplit('/', 1)[-1]} ended early" + "".join("\n  " + line for line in tail),
          file=sys.stderr)
    print("0 0 0")
    sys.exit()
fps = statistics.median(rates) if rates else 0.0
frames = max(fps * secs, 1.0)
print(f"{fps:.1f} {1000.0 * (t1 - t0) / hz / frames:.2f} {1000.0 * (m1 - m0) / hz / frames:.3f}")
PY
}

# A save with every mode open, so that the endless run is the one played.
mkdir -p "$scratch/save"
printf '{\n  "DataVersion": 1,\n  "Unlock": 4\n}\n' > "$scratch/save/settings.json"

echo "Side by side at 540 x 960, ${secs} s each (xvfb, llvmpipe)..."
read -r run_fps run_cpu run_main < <(measure run "" "$game" --assets "$root/assets" --save-dir "$scratch/save" \
  --autoplay --mode infinite --seed 3)
read -r title_fps title_cpu title_main < <(measure title "" "$game" --assets "$root/assets" --save-dir "$scratch/save-title")
# The peer with no frame cap and no sound.
if [ -d "$peer_settings" ]; then cp -a "$peer_settings" "$scratch/etr-kept"; else touch "$scratch/etr-absent"; fi
mkdir -p "$peer_settings"
printf '[fullscreen] 1\n[res_type] 0\n[framerate] 0\n[sound_volume] 0\n[music_volume] 0\n' > "$peer_settings/options.txt"
# title -> practice -> first course -> start, then hold the throttle
read -r peer_fps peer_cpu peer_main < <(measure peer "key Return;key Down;key Return;key Return;keydown Up" /usr/games/etr)

python3 - "$out/side-by-side.json" "$run_fps" "$run_cpu" "$run_main" "$title_fps" "$title_cpu" "$title_main" \
  "$peer_fps" "$peer_cpu" "$peer_main" <<'PY'
import json, sys
path = sys.argv[1]
run_fps, run_cpu, run_main, title_fps, title_cpu, title_main, peer_fps, peer_cpu, peer_main = map(float, sys.argv[2:])
def ratio(a, b):
    # Nothing measured on either side is no ratio, never a target met.
    return round(a / b, 2) if a > 0 and b > 0 else None
rows = [
    {"what": "this game, endless autoplay", "fps": run_fps, "cpu_ms": run_cpu, "main_thread_ms": run_main,
     "fps_ratio": ratio(run_fps, peer_fps), "cpu_ratio": ratio(run_cpu, peer_cpu)},
    {"what": "this game, the title", "fps": title_fps, "cpu_ms": title_cpu, "main_thread_ms": title_main,
     "fps_ratio": ratio(title_fps, peer_fps), "cpu_ratio": ratio(title_cpu, peer_cpu)},
    {"what": "the peer (Extreme Tux Racer) in play", "fps": peer_fps, "cpu_ms": peer_cpu, "main_thread_ms": peer_main,
     "fps_ratio": 1.0 if peer_fps > 0 else None, "cpu_ratio": 1.0 if peer_cpu > 0 else None},
]
def verdict(ok):
    return "met" if ok else "missed"
run = rows[0]
targets = []
if run["fps_ratio"] is not None and run["cpu_ratio"] is not None:
    targets.append(("in play: >= 2 x the peer's fps", verdict(run["fps_ratio"] >= 2.0)))
    targets.append(("in play: <= 0.5 x the peer's CPU per frame", verdict(run["cpu_ratio"] <= 0.5)))
if run_fps > 0:
    targets.append(("in play: the game's own thread < 1 ms a frame", verdict(0 < run_main < 1.0)))
if title_cpu > 0 and run_cpu > 0:
    targets.append(("the title no dearer than a run (CPU per frame)", verdict(title_cpu <= run_cpu * 1.05)))
json.dump({"rows": rows, "targets": [{"target": t, "status": s} for t, s in targets]},
          open(path, "w"), indent=2)
def shown(v, unit=""):
    return "-" if v is None or v == 0 else f"{v:g}{unit}"
print(f"{'':40} {'fps':>8} {'CPU/frame':>10} {'main thread':>12} {'fps ratio':>10} {'CPU ratio':>10}")
for r in rows:
    print(f"{r['what']:40} {shown(r['fps']):>8} {shown(r['cpu_ms'], ' ms'):>10} "
          f"{shown(r['main_thread_ms'], ' ms'):>12} {shown(r['fps_ratio'], ' x'):>10} {shown(r['cpu_ratio'], ' x'):>10}")
if peer_fps == 0:
    print("the peer showed no frames (not installed, or it did not start): no ratios")
if run_fps == 0:
    print("this game showed no frames in its run: no ratios")
for t, s in targets:
    print(f"  {t:52} {s}")
print(f"JSON: {path}")
PY
