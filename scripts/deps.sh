#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing need.
# Does nothing when all of them are present already.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev libglm-dev nlohmann-json3-dev
  libglfw3-dev libepoxy-dev libstb-dev fonts-dejavu-core
  libegl1 libegl-mesa0 libgl1-mesa-dri libgles2 xvfb xauth
  libopenal-dev libopenal1
  clang-format clang-tidy python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
