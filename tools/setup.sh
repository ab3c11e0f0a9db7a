#!/usr/bin/env bash
# Installs what Pelagor needs to build, test and run on Debian 12, from Debian's archive.
# Safe to run again: apt-get skips what is already there, and the package lists are only
# refreshed when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libsqlite3-dev sqlite3 zlib1g-dev
  libcpp-httplib-dev
  default-jdk-headless
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  librsvg2-bin imagemagick lame sox libsox-fmt-mp3 espeak-ng python3-pil
  fonts-dejavu-core
  xvfb xauth xdotool openbox x11-utils
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: not root and no sudo; install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
