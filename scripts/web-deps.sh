#!/usr/bin/env bash
# Everything the browser build needs: Debian's emscripten, the header-only
# libraries, and Bullet compiled from Debian's own source package with em++
# into a static library under build-web/deps. Does nothing that is done already.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
deps="${WEB_DEPS:-$root/build-web/deps}"
mkdir -p "$deps"

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

packages=(emscripten nodejs dpkg-dev nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core fonttools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
updated=no
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  updated=yes
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

library="$deps/lib/libbullet-web.a"
# Bullet's float results must be the desktop's to the last bit, or a run
# recorded in one build plays differently in the other: no fused multiply-adds
# (clang contracts within expressions by default; GCC has no FMA to contract to
# on the desktop's baseline x86-64). A library built with other flags is rebuilt.
flags="-O2 -DNDEBUG -ffp-contract=off"
stamp="$deps/lib/libbullet-web.flags"
if [ -f "$library" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$flags" ]; then exit 0; fi

# Bullet's sources come from the same Debian mirror the machine already uses.
if ! ls "$deps"/bullet-*/src/LinearMath >/dev/null 2>&1; then
  sources=/etc/apt/sources.list.d/swiperun-src.list
  if ! grep -rqs '^deb-src .* bookworm main' /etc/apt/sources.list /etc/apt/sources.list.d/ \
     && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/; then
    mirror="$(grep -rhoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
              /etc/apt/sources.list.d/*.list 2>/dev/null | grep -v security | head -1 | tr -d ' ' || true)"
    mirror="${mirror:-http://deb.debian.org/debian}"
    # apt refuses two different keys for one mirror: take the one already used.
    key="$(grep -rhoE '^Signed-By: *[^ ]+' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 | sed 's/^Signed-By: *//' || true)"
    options=""
    [ -n "$key" ] && options="[signed-by=$key] "
    echo "deb-src ${options}${mirror%/} bookworm main" | "${sudo_cmd[@]}" tee "$sources" >/dev/null
    updated=no
  fi
  [ "$updated" = yes ] || "${sudo_cmd[@]}" apt-get update -qq
  (cd "$deps" && apt-get source -qq bullet)
fi
src="$(ls -d "$deps"/bullet-*/src | head -1)"

# One object per source file, built in parallel; only the three parts the
# game uses.
objects="$deps/obj"
[ "$(cat "$stamp" 2>/dev/null)" = "$flags" ] || rm -rf "$objects" "$library"
mkdir -p "$objects" "$deps/lib"
find "$src/LinearMath" "$src/BulletCollision" "$src/BulletDynamics" -name '*.cpp' > "$deps/bullet-sources.txt"
export src objects flags
xargs -P "${JOBS:-$(nproc)}" -I{} sh -c '
  f="{}"; o="$objects/$(echo "${f#$src/}" | tr / _).o"
  [ -f "$o" ] || em++ $flags -I"$src" -c "$f" -o "$o"
' < "$deps/bullet-sources.txt"
emar rcs "$library.tmp" "$objects"/*.o
mv "$library.tmp" "$library"
echo "$flags" > "$stamp"
# The headers stay beside their sources, under one name whatever the version.
ln -sfn "$src" "$deps/bullet-include"
echo "Bullet for the browser: $library"
