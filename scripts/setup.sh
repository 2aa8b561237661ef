#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev
  libfreetype-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  libcairo2-dev libsdl2-dev libx11-dev libxcb1-dev libxcb-shm0-dev libxcb-xinput-dev libxkbcommon-dev libmodbus-dev libsodium-dev
  python3-pymodbus fonts-dejavu-core xvfb xauth imagemagick xdotool
  clang lld libfuzzer-14-dev libclang-rt-14-dev
  libcups2-dev poppler-utils
  libcurl4-openssl-dev openssl
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  libexpat1-dev libpixman-1-dev
  exfat-fuse exfatprogs fusefat dosfstools
  xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
