#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the game's and the engine's sources,
# src/**/*.cpp, from the compile commands of a build folder; fails on any
# finding. Usage: scripts/clang-tidy.sh [--quick] BUILD_DIR [JOBS]
# --quick (the clang_tidy test of `make test`) keeps the checks that have
# found faults of the kinds this code makes and that cost little: every check
# walks the whole syntax tree, library headers included, and the full set
# takes about twice as long (`make tidy` runs it).
set -euo pipefail
checks=()
if [ "${1:-}" = --quick ]; then
  shift
  checks=("-checks=-*,bugprone-use-after-move,bugprone-dangling-handle,bugprone-misplaced-widening-cast,\
bugprone-integer-division,bugprone-narrowing-conversions,bugprone-fold-init-type,bugprone-sizeof-expression,\
bugprone-string-constructor,bugprone-undefined-memory-manipulation,bugprone-incorrect-roundings,\
performance-move-const-arg,performance-unnecessary-copy-initialization,performance-for-range-copy,\
performance-implicit-conversion-in-loop,performance-inefficient-vector-operation")
fi
build=$(cd "${1:?usage: $0 [--quick] BUILD_DIR [JOBS]}" && pwd)
jobs=${2:-$(nproc)}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

tidy=clang-tidy-14; runner=run-clang-tidy-14
command -v "$tidy" >/dev/null || tidy=clang-tidy
command -v "$runner" >/dev/null || runner=run-clang-tidy
command -v "$tidy" >/dev/null && command -v "$runner" >/dev/null \
  || { echo "clang-tidy is not installed (scripts/deps.sh installs it)" >&2; exit 1; }

# The build's precompiled headers are GCC's, which clang cannot read: the
# commands are checked without them (every file includes what it uses).
# Clang's -Wconversion also counts sign changes, which this code leaves to
# -Wall (as CMakeLists.txt says).
db="$build/clang-tidy"
mkdir -p "$db"
python3 - "$build/compile_commands.json" "$db/compile_commands.json" "$source_dir/src/" <<'PY'
import json, re, sys
source, target, src = sys.argv[1:]
kept = []
for entry in json.load(open(source)):
    if not entry["file"].startswith(src):
        continue
    command = re.sub(r"-include\s+\S*cmake_pch\.hxx|-Winvalid-pch", "", entry["command"])
    kept.append(dict(entry, command=command))
json.dump(kept, open(target, "w"), indent=1)
PY
"$runner" -clang-tidy-binary "$(command -v "$tidy")" -p "$db" -j "$jobs" -quiet "${checks[@]}" \
  -extra-arg=-Wno-sign-conversion "$source_dir/src/.*\.cpp$" > "$db/report.txt" 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' "$db/report.txt" | grep -E "(warning|error):" | sort -u; echo "clang-tidy: findings above (all in $db/report.txt)" >&2; exit 1; }
echo "clang-tidy: no findings in $(grep -c '"file"' "$db/compile_commands.json") files"
