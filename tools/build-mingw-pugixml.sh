#!/usr/bin/env bash
# Builds pugixml for 64-bit and 32-bit Windows (mingw-w64) from Debian's own
# source package, of the same version as the libpugixml-dev installed here,
# and installs each into a prefix of its own:
#   build-mingw-deps/x86_64-w64-mingw32   (64-bit)
#   build-mingw-deps/i686-w64-mingw32     (32-bit)
# each with include/, lib/libpugixml.a and lib/cmake/pugixml, for a Windows
# build that passes the prefix in CMAKE_PREFIX_PATH.
# The source comes through apt-get source only: a deb-src line of the suite
# and archive that this machine already uses, in a sources file of its own
# (/etc/apt/sources.list.d/dorvane-deb-src.sources); apt checks the package
# against the archive's signed index. Nothing is downloaded from anywhere else.
# Run again, it builds again from the source it already has.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD/build-mingw-deps
sources_file=/etc/apt/sources.list.d/dorvane-deb-src.sources
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

version=$(dpkg-query -W -f='${Version}' libpugixml-dev 2>/dev/null || true)
[ -n "$version" ] || { echo "libpugixml-dev is not installed (tools/install-deps.sh)"; exit 1; }
upstream=${version%-*}
src=$root/src/pugixml-$upstream

if [ ! -f "$src/CMakeLists.txt" ]; then
  . /etc/os-release
  suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
  # The archive of this machine's own deb lines for that suite.
  uri=$(apt-get indextargets --format '$(REPO_URI)' "Codename: $suite" 'Created-By: Packages' 2>/dev/null | head -1)
  [ -n "$uri" ] || { echo "no Debian archive for $suite among this machine's package sources"; exit 1; }
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  if [ ! -f "$sources_file" ]; then
    echo "build-mingw-pugixml: adding deb-src for $suite from $uri in $sources_file"
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' "$uri" "$suite" "$keyring" |
      "${sudo_cmd[@]}" tee "$sources_file" >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  mkdir -p "$root/src"
  (cd "$root/src" && apt-get source -qq "pugixml=$version")
  [ -f "$src/CMakeLists.txt" ] || { echo "apt-get source gave no $src"; exit 1; }
fi

for arch in x86_64 i686; do
  toolchain=$PWD/cmake/mingw-$arch.cmake
  build=$root/build-$arch
  prefix=$root/$arch-w64-mingw32
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$build" >/dev/null
  cmake --install "$build" >/dev/null
  lib=$(find "$prefix" -name libpugixml.a | head -1)
  [ -n "$lib" ] || { echo "no libpugixml.a in $prefix"; exit 1; }
  echo "pugixml $version for $arch-w64-mingw32: $prefix ($("$arch-w64-mingw32-objdump" -f "$lib" 2>/dev/null | awk '/file format/{print $NF; exit}'))"
done
