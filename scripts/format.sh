#!/usr/bin/env bash
# Lays out every C++ file of the project as .clang-format says, in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/format-files.sh
cf=$(clang_format)
format_files | xargs -r -P "$(nproc)" -n 20 "$cf" -i --style=file
