#!/usr/bin/env bash
# Cross-builds ARDVINTFC.dll for 32-bit Windows and checks that its export
# table holds exactly its decorated stdcall names, and that it imports
# nothing but the system's own libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset win32-link >/dev/null
cmake --build --preset win32-link
dll=build-win32/bin/ARDVINTFC.dll
[ -f "$dll" ] || { echo "missing $dll"; exit 1; }

exports=$(i686-w64-mingw32-objdump -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[[:space:]]*\[/{print $NF} f&&/^$/{f=0}' | sort)
expected=$(printf '%s\n' _USB_GetDeviceCount@0 _USB_GetDeviceUniqueID@4 _USB_OpenControlFile@0 _USB_OpenDevice@4 \
  _USB_GetBootloaderCount@0 _USB_GetBootloaderUniqueID@4 | sort)
echo "exports:"; echo "$exports" | sed 's/^/  /'
if [ "$exports" != "$expected" ]; then
  echo "export table differs; expected:"; echo "$expected" | sed 's/^/  /'
  exit 1
fi

imports=$(i686-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/{print tolower($3)}' | sort -u)
echo "imports:"; echo "$imports" | sed 's/^/  /'
for lib in $imports; do
  case "$lib" in
    kernel32.dll|msvcrt.dll|api-ms-win-*) ;;
    *) echo "unexpected import $lib"; exit 1 ;;
  esac
done
echo "Windows link library: export table as expected"
