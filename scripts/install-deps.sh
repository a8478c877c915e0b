#!/usr/bin/env bash
# Installs every package the build, the tests and the demo run need on Debian 12.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libfreetype-dev libfreeimage-dev libpugixml-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev-bin libxtst-dev xvfb xauth
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-zenhei fonts-arphic-uming
  python3 xdotool imagemagick procps git
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
