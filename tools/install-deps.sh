#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the tools need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git ccache
  # libraries
  libpugixml-dev nlohmann-json3-dev qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # the source checks: the house format
  clang-format
  # Windows cross-builds (32-bit and 64-bit), and Wine to run the 64-bit ones
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64
  # outside oracles for the HEX loader
  gputils srecord python3-intelhex python3
  # the Debian package: building it, its dependencies, checking it
  dpkg-dev file fakeroot lintian
  # running the programs without a display, and looking at them
  xvfb xauth x11-apps imagemagick fonts-dejavu-core xdotool
  # dorvane-cli: its command line and its JSON (and the operations log's)
  libcli11-dev nlohmann-json3-dev
  # the update journal: the SHA-256 of the HEX file
  libssl-dev
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
