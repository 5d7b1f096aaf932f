#!/usr/bin/env bash
# Installs the package of `make deb` into a clean Debian 12 chroot and plays
# from it, as a player would: a fresh user, `swiperun` found on the login
# PATH, the save under the user's XDG data folder. Needs root and the
# package mirror; not part of `make test` (the chroot alone takes a minute).
#   scripts/deb-chroot-check.sh PACKAGE.deb [CHROOT-DIR]
set -euo pipefail
deb=$(realpath "$1")
root=${2:-$(mktemp -d /tmp/swiperun-chroot-XXXXXX)/root}
command -v debootstrap > /dev/null || apt-get install -y -qq --no-install-recommends debootstrap
[ -x "$root/bin/sh" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/swiperun.deb"
chroot "$root" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/swiperun.deb' > /dev/null
chroot "$root" dpkg -i /tmp/swiperun.deb > /dev/null
chroot "$root" sh -c 'id player > /dev/null 2>&1 || useradd -m player'
chroot "$root" su - player -c '
  set -e
  rm -rf ~/.local/share/swiperun
  swiperun --version
  swiperun --headless --frames 10 --log 2>&1 | grep "^assets:"
  swiperun --headless --autoplay --mode tutorial --seed 7 --frames 7100
  grep "\"Unlock\": 1" ~/.local/share/swiperun/settings.json
  echo "played from $(command -v swiperun), save in ~/.local/share/swiperun"'
