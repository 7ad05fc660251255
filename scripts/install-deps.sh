#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Scrivlet need
# (clang and its runtime libraries for the fuzz targets; setfacl and getfacl for the
# tests of ACLs kept by saves; libsodium and zlib for the ".zeks" format, and PyNaCl
# for its independent reference reader in the tests).
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxtst-dev libxss-dev libx11-dev
  xvfb xauth xdotool x11-utils imagemagick
  fonts-dejavu-core
  clang libclang-rt-14-dev
  acl
  libsodium-dev zlib1g-dev python3-nacl
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
