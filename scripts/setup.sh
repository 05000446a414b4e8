#!/usr/bin/env bash
# Installs the Debian 12 packages the engine, its tests and its benchmarks need.
# Idempotent: packages already present are left alone; never prompts.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  clang clang-format libclang-rt-14-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libvorbis-dev libsndfile1-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # The movies of games: the common containers and codecs.
  gstreamer1.0-plugins-bad gstreamer1.0-libav
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils xfonts-base xclip imagemagick sox libpixman-1-dev libyuv-dev strace procps
  # SDL's renderer draws through Mesa's GL where it can: every machine takes the same path.
  libgl1 libglx-mesa0 libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
