#!/usr/bin/env bash
# Installs from Debian's packages everything the build, the program and the tests need, and
# any further packages named as arguments (the benchmarks' own). Quick when all of it is
# already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev fonts-ipafont-gothic
  qt6-tools-dev qt6-l10n-tools  # lrelease and its CMake package, for the Japanese messages
  libimagequant-dev libspng-dev libturbojpeg0-dev zlib1g-dev
  libcli11-dev  # quintorel-cli's arguments
  ffmpeg mediainfo gstreamer1.0-tools gstreamer1.0-plugins-good imagemagick
  gstreamer1.0-libav  # avdec_msrle, GStreamer's reader of RLE8 clips
  wine wine64 gcc-mingw-w64-x86-64-win32  # Windows' AVI library and Animation control
  libgs-common  # an ICC profile for ImageMagick to embed in a BMP file
  xvfb xauth openbox clang-14 libclang-rt-14-dev clang-format-14
  desktop-file-utils appstream man-db
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
