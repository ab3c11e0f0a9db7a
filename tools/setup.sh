#!/usr/bin/env bash
# Installs what Pelagor needs to build, test and run on Debian 12, from Debian's archive.
# Safe to run again: apt-get skips what is already there, and the package lists are only
# refreshed when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev clang-format ccache
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libsqlite3-dev sqlite3 zlib1g-dev
  default-jdk-headless
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  librsvg2-bin imagemagick lame sox libsox-fmt-mp3 espeak-ng python3-pil
  fonts-dejavu-core
  xvfb xauth xdotool openbox x11-utils
  desktop-file-utils appstream
  libcpp-httplib-dev nlohmann-json3-dev libpqxx-dev libssl-dev openssl postgresql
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
# The board's tests start PostgreSQL servers of their own in temporary folders; the package's
# default cluster (created and started by its install) is not needed, so it is not made.
if [[ " ${missing[*]} " == *" postgresql "* && ! -e /etc/postgresql-common/createcluster.conf ]]; then
  "${sudo[@]}" mkdir -p /etc/postgresql-common
  echo "create_main_cluster = false" | "${sudo[@]}" tee /etc/postgresql-common/createcluster.conf >/dev/null
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
