#!/usr/bin/env bash
# Runs every benchmark of a build, keeps each one's JSON under BUILD/bench/,
# and prints one table of the figures that matter beside their targets (also
# written as BUILD/bench/summary.json). A ten-minute run's frame costs are
# plotted to BUILD/bench/frame-cost.png; with --docs the plot also replaces
# docs/perf/frame-cost.png.
#
#   scripts/bench-report.sh [BUILD] [--docs]
#
# The windowed figures need a display; without one they run under xvfb-run.
# At the end the game's window stands beside a peer game's in one sitting
# (scripts/side-by-side.sh); SIDE_BY_SIDE=0 leaves that out.
# jq (the table) and gnuplot (the plot) are installed here when missing: only
# this report needs them.
set -euo pipefail

build=build
docs=0
for arg in "$@"; do
  case "$arg" in
    --docs) docs=1 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) build="$arg" ;;
  esac
done
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$build/bench"
mkdir -p "$out"

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing for the report: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
install_missing jq
install_missing gnuplot-nox || echo "gnuplot could not be installed: no plot this time"

display_wrapper=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display_wrapper=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

shopt -s nullglob
benches=("$build"/bench_*)
[ ${#benches[@]} -gt 0 ] || { echo "no benchmarks in $build: build it first"; exit 1; }
for b in "${benches[@]}"; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  n=$(basename "$b")
  echo "== $n"
  case "$n" in
    bench_process) wrap=("${display_wrapper[@]}") ;;
    *) wrap=() ;;
  esac
  SWIPERUN_FRAME_LOG="$out/frame-times.tsv" "${wrap[@]}" "$b" \
    --benchmark_out="$out/$n.json" --benchmark_out_format=json
done

# figure LABEL UNIT FILE NAME-PREFIX FIELD TARGET-OP TARGET
# FIELD is real_time, cpu_time or a counter; TARGET-OP is ge, le or "-".
rows=()
figure() {
  local label=$1 unit=$2 file="$out/$3.json" prefix=$4 field=$5 op=$6 target=$7
  local value="" status=""
  if [ -f "$file" ]; then
    value=$(jq -r --arg p "$prefix" --arg f "$field" '
      [.benchmarks[] | select(.name | startswith($p))] | first
      | if . == null then "absent"
        elif (.error_occurred // false) then "skipped: " + .error_message
        else .[$f] // "absent" end' "$file")
  else
    value="absent"
  fi
  if [[ "$value" =~ ^-?[0-9.eE+-]+$ ]]; then
    value=$(printf '%.3g' "$value")
    case "$op" in
      ge) status=$(jq -n "if $value >= $target then \"met\" else \"missed\" end" -r) ;;
      le) status=$(jq -n "if $value <= $target then \"met\" else \"missed\" end" -r) ;;
      *) status="" ;;
    esac
  fi
  local shown_target="-"
  [ "$op" = ge ] && shown_target=">= $target"
  [ "$op" = le ] && shown_target="<= $target"
  rows+=("$(jq -cn --arg l "$label" --arg u "$unit" --arg v "$value" --arg t "$shown_target" --arg s "$status" \
    '{figure: $l, unit: $u, value: (try ($v | tonumber) catch $v), target: $t, status: $s}')")
}

figure "endless autoplay, headless, in-process" "frames/s" bench_game BM_EndlessAutoplayFrames items_per_second ge 20000
figure "ten-minute endless run played again, no trace" "frames/CPU s" bench_game BM_TenMinuteReplayCpu frames_per_cpu_second ge 100000
figure "endless autoplay, whole program (title, results)" "frames/s" bench_process BM_PeakMemoryHeadless frames_per_second ge 20000
figure "recording a run's input, per frame" "ns" bench_game BM_TenMinuteReplayRecording record_ns_per_frame le 1000
figure "replay of ten minutes of endless autoplay" "kB" bench_game BM_TenMinuteReplayRecording replay_kB le 100
figure "running frame (no hand-over)" "us" bench_game BM_EndlessRunFrame run_frame_us - -
figure "frame with a piece hand-over" "us" bench_game BM_EndlessRunFrame handover_frame_us - -
figure "heap allocations per running frame" "count" bench_game BM_EndlessRunFrame allocs_per_run_frame le 0
figure "heap allocations per hand-over" "count" bench_game BM_EndlessRunFrame allocs_per_handover - -
figure "ten-minute run: mean frame" "us" bench_game BM_TenMinuteRunTimeline mean_us - -
figure "ten-minute run: 99th percentile frame" "us" bench_game BM_TenMinuteRunTimeline p99_us - -
figure "ten-minute run: slowest frame" "us" bench_game BM_TenMinuteRunTimeline max_us - -
figure "loading the main scene" "ms" bench_game BM_LoadMainScene real_time - -
figure "main scene picture 540x960 in a run, game thread CPU (drawn on the drawing thread, as in the window)" "ms" bench_main_scene_render "BM_DrawMainSceneOnDrawingThread/moment:1/" cpu_time le 1
figure "the same drawn on the game thread" "ms" bench_main_scene_render "BM_DrawMainScene/moment:1/smoothing:0/" cpu_time - -
figure "main scene picture in a run on the drawing thread, all threads CPU" "ms" bench_main_scene_render "BM_DrawMainSceneOnDrawingThread/process_cpu/moment:1/" cpu_time - -
figure "main scene picture in a run, all threads CPU" "ms" bench_main_scene_render "BM_DrawMainScene/process_cpu/moment:1/smoothing:0/" cpu_time - -
figure "the same with 4x multisampling instead" "ms" bench_main_scene_render "BM_DrawMainScene/process_cpu/moment:1/smoothing:4/" cpu_time - -
figure "main scene picture at the title, all threads CPU" "ms" bench_main_scene_render "BM_DrawMainScene/process_cpu/moment:0/smoothing:0/" cpu_time - -
figure "main scene picture in a run, wall time" "ms" bench_main_scene_render "BM_DrawMainScene/moment:1/smoothing:0/" real_time - -
figure "draw calls of the 3D view in a run" "count" bench_main_scene_render "BM_DrawMainScene/moment:1/smoothing:0/" calls - -
figure "start to first frame, headless" "ms" bench_process BM_StartToFirstFrameHeadless real_time le 100
figure "start to first frame, windowed" "ms" bench_process BM_StartToFirstFrameWindowed real_time le 300
figure "peak resident memory, headless (10 min autoplay)" "MB" bench_process BM_PeakMemoryHeadless peak_rss_MB le 40
figure "peak resident memory, windowed" "MB" bench_process BM_PeakMemoryWindowed peak_rss_MB le 80

printf '%s\n' "${rows[@]}" | jq -s \
  --arg cpu "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')" \
  --arg cores "$(nproc)" --arg when "$(date -u +%Y-%m-%dT%H:%M:%SZ)" \
  '{machine: {cpu: $cpu, cores: ($cores | tonumber)}, taken: $when, figures: .}' > "$out/summary.json"

echo
echo "Swipe Runner figures ($(nproc) cores, $(jq -r .machine.cpu "$out/summary.json"))"
jq -r '.figures[] | [.figure, (.value | tostring), .unit, .target, .status] | @tsv' "$out/summary.json" |
  awk -F'\t' 'BEGIN { printf "%-52s %14s %-9s %-10s %s\n", "figure", "value", "unit", "target", ""
                      printf "%-52s %14s %-9s %-10s %s\n", "------", "-----", "----", "------", "" }
              { printf "%-52s %14s %-9s %-10s %s\n", $1, $2, $3, $4, $5 }'
echo "JSON: $out/*.json, summary in $out/summary.json"

# The timing mode's sections: every thread's CPU per frame (each section
# waited for with glFinish) and draw calls, at the title and in a run.
if [ -f "$out/bench_main_scene_render.json" ]; then
  echo
  echo "Where a frame goes (ms of every thread's CPU, draw calls), renderer's own edge smoothing:"
  jq -r '.benchmarks[] | select(.name | test("BM_FrameSections/moment:[01]/clock:1/smoothing:0/"))
    | select((.error_occurred // false) | not)
    | (if (.name | test("moment:0")) then "title" else "run" end) as $m
    | to_entries[] | select(.key | endswith(" cpu ms"))
    | [$m, (.key | sub(" cpu ms$"; "")), (.value * 100 | round / 100 | tostring)] | @tsv' \
    "$out/bench_main_scene_render.json" | awk -F'\t' '{ printf "  %-6s %-22s %8s ms\n", $1, $2, $3 }'
  # Where the driver counts them: thousands of pixels each section shaded
  # (whole blocks of them on llvmpipe) and of those that passed the depth test.
  pixels=$(jq -r '.benchmarks[] | select(.name | test("BM_FrameSections/moment:[01]/clock:0/smoothing:0/"))
    | select((.error_occurred // false) | not)
    | (if (.name | test("moment:0")) then "title" else "run" end) as $m
    | . as $b | to_entries[] | select(.key | endswith(" kpx shaded"))
    | (.key | sub(" kpx shaded$"; "")) as $s
    | [$m, $s, (.value | round | tostring), ($b[$s + " kpx passed"] | round | tostring)] | @tsv' \
    "$out/bench_main_scene_render.json")
  if [ -n "$pixels" ]; then
    echo
    echo "Pixels a frame (thousands shaded, thousands that passed the depth test):"
    echo "$pixels" | awk -F'\t' '{ printf "  %-6s %-22s %8s %8s\n", $1, $2, $3, $4 }'
  fi
fi

if [ -s "$out/frame-times.tsv" ] && command -v gnuplot >/dev/null; then
  gnuplot <<EOF
set terminal pngcairo size 1200,500 font "DejaVu Sans,11"
set output "$out/frame-cost.png"
set title "Frame cost over a ten-minute endless autoplay run (headless, game + physics + pilot)"
set xlabel "game time (minutes, 60 frames a second)"
set ylabel "frame cost (microseconds)"
set logscale y
set grid ytics
set key top right
plot "$out/frame-times.tsv" using (\$1/3600.0):(\$3 == 0 ? \$2 : 1/0) with dots lc rgb "#3060c0" title "running frame", \
     "$out/frame-times.tsv" using (\$1/3600.0):(\$3 == 1 ? \$2 : 1/0) with points pt 7 ps 0.5 lc rgb "#d04020" title "piece hand-over"
EOF
  echo "plot: $out/frame-cost.png"
  if [ "$docs" -eq 1 ]; then
    mkdir -p "$root/docs/perf"
    cp "$out/frame-cost.png" "$root/docs/perf/frame-cost.png"
    echo "copied to docs/perf/frame-cost.png"
  fi
fi

if [ "${SIDE_BY_SIDE:-1}" != 0 ]; then
  echo
  bash "$root/scripts/side-by-side.sh" "$build"
fi
