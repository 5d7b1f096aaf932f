#!/usr/bin/env bash
# Installs the build into a scratch prefix, copies the installed tree to a
# second prefix and removes the first, then plays from the copy: the program
# must read the assets installed beside it, not the source tree compiled in
# or the folder it was installed to first.
#   tests/install/install_relocates.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/swiperun-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install_relocates: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/first" > "$scratch/install.log" || { cat "$scratch/install.log"; fail "cmake --install failed"; }
for f in bin/swiperun share/swiperun/scenes/main.json share/applications/swiperun.desktop \
         share/metainfo/swiperun.metainfo.xml share/man/man6/swiperun.6.gz \
         share/icons/hicolor/16x16/apps/swiperun.png share/icons/hicolor/256x256/apps/swiperun.png; do
  [ -e "$scratch/first/$f" ] || fail "the install lacks $f"
done
# The icon keeps its transparent corners: PNG colour type 6 is RGBA.
[ "$(od -An -tu1 -j25 -N1 "$scratch/first/share/icons/hicolor/48x48/apps/swiperun.png" | tr -d ' ')" = 6 ] \
  || fail "the icon has no alpha channel"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$scratch/first/share/applications/swiperun.desktop" || fail "the menu entry is not valid"
fi
cp -a "$scratch/first" "$scratch/second"
rm -rf "$scratch/first"
prefix="$scratch/second"
mkdir -p "$scratch/elsewhere" "$scratch/save"
cd "$scratch/elsewhere"

unset SWIPERUN_ASSETS
"$prefix/bin/swiperun" --version | grep -qx "swiperun [0-9][0-9.]*" || fail "--version does not print the name and version"

# From another folder, with nothing set: the assets beside the program.
"$prefix/bin/swiperun" --headless --autoplay --mode tutorial --seed 3 --frames 900 --log \
  --save-dir "$scratch/save" --trace "$scratch/trace.jsonl" 2> "$scratch/stderr.txt" \
  || { cat "$scratch/stderr.txt"; fail "the installed copy did not play"; }
grep -qx "assets: $prefix/share/swiperun (installed)" "$scratch/stderr.txt" \
  || { head -5 "$scratch/stderr.txt"; fail "the installed copy did not read $prefix/share/swiperun"; }
[ "$(wc -l < "$scratch/trace.jsonl")" -eq 900 ] || fail "the run did not last its 900 frames"
grep -q '"mode":"TUTORIAL"' "$scratch/trace.jsonl" && grep -q '"scene":"GAME"' "$scratch/trace.jsonl" \
  || fail "the trace shows no tutorial run"

# The environment and the flag name other folders: the flag wins, and a
# named folder that is no data folder is refused with code 2 and named.
refused() {  # EXPECTED-MESSAGE COMMAND...
  local expected=$1 code=0
  shift
  "$@" 2> "$scratch/refused.txt" || code=$?
  [ "$code" -eq 2 ] || fail "exit code $code, not 2, for: $*"
  grep -qF -- "$expected" "$scratch/refused.txt" || { cat "$scratch/refused.txt"; fail "no '$expected' for: $*"; }
}
run=("$prefix/bin/swiperun" --headless --frames 1 --save-dir "$scratch/save")
refused "--assets: '$scratch/elsewhere' holds no scenes/main.json" "${run[@]}" --assets "$scratch/elsewhere"
refused "--assets: '$scratch/nowhere' does not exist" "${run[@]}" --assets "$scratch/nowhere"
refused "SWIPERUN_ASSETS: '$scratch/nowhere' does not exist" env SWIPERUN_ASSETS="$scratch/nowhere" "${run[@]}"
SWIPERUN_ASSETS="$scratch/nowhere" "${run[@]}" --assets "$prefix/share/swiperun" --log 2> "$scratch/flag.txt" \
  || fail "--assets did not win over SWIPERUN_ASSETS"
grep -qx "assets: $prefix/share/swiperun (--assets)" "$scratch/flag.txt" || fail "--assets was not the folder read"
echo "install_relocates: the installed copy plays from $prefix/share/swiperun"
