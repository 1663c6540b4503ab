#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the game need, and only the missing ones.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config git
  # The second compiler and its sanitizer and fuzzing run times (CI builds with g++).
  clang libclang-rt-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev lzma-dev liblzma-dev
  libsparsehash-dev libbox2d-dev libgc-dev libimath-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libsndfile1-dev libxmp-dev libx11-dev nettle-dev flex bison fonts-dejavu-core fonts-dejavu-extra libcurl4-openssl-dev libssl-dev xvfb
  valgrind libbullet-dev libexpat1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
