#!/usr/bin/env bash
# Builds the Debian package of the service tool: an optimised build (preset
# "package", or the build folder given as the first argument, such as
# build-ci), then cpack -G DEB. Prints the package's path on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh >/dev/null
build=${1:-}
if [ -z "$build" ]; then
  cmake --preset package >/dev/null
  cmake --build --preset package
  build=build-package
else
  cmake --build "$build"
fi
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/packages/dorvane_*.deb
