# The C++ files the layout of .clang-format covers: the project's own code.
# Sourced by format.sh and check-format.sh, which run from the source tree.
# Outside a git checkout (an unpacked source tarball) every such file counts.
format_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
      'bench/*.cpp' 'bench/*.h' 'examples/*.cpp' 'examples/*.h'
  else
    find src tests bench examples \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort
  fi
}

# Version 14 is Debian 12's; another version lays some lines out differently.
clang_format() {
  if command -v clang-format-14 >/dev/null; then echo clang-format-14
  elif command -v clang-format >/dev/null; then echo clang-format
  else echo "clang-format is not installed (scripts/deps.sh installs it)" >&2; return 1
  fi
}
