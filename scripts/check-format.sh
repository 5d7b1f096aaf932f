#!/usr/bin/env bash
# Fails, naming each place, when a C++ file of the project is not laid out as
# .clang-format says; scripts/format.sh mends them all.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/format-files.sh
cf=$(clang_format)
if ! format_files | xargs -r -P "$(nproc)" -n 20 "$cf" --dry-run -Werror --style=file; then
  echo "check-format: the files above are not laid out as .clang-format says; run scripts/format.sh" >&2
  exit 1
fi
