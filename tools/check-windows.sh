#!/usr/bin/env bash
# The Windows builds, checked on this machine without Windows:
#   32-bit (mingw-w64 i686): ARDVINTFC.dll (tools/check-win32-link.sh),
#     PICBOOT_M.dll and the batch-only fwloader.exe; the export tables hold
#     exactly the decorated stdcall names and nothing but system libraries is
#     imported. 32-bit programs cannot run here, so nothing of it runs.
#   64-bit (mingw-w64 x86_64): the same libraries and program, exporting the
#     same functions under their plain names; its test programs and a batch
#     run of fwloader run under wine64, with no driver present.
# Every Wine run has a time limit and its own throw-away Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
wine=/usr/lib/wine/wine64
wine_limit=300

export_names() {
  x86_64-w64-mingw32-objdump -p "$1" |
    awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[[:space:]]*\[/{print $NF} f&&/^$/{f=0}' | sort
}

check_imports() {
  local lib
  for lib in $(x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/{print tolower($3)}' | sort -u); do
    case "$lib" in
      kernel32.dll|msvcrt.dll|api-ms-win-*) ;;
      *) echo "$1 imports $lib"; exit 1 ;;
    esac
  done
}

# show_exports <title> <dll> <expected names, one a line>
show_exports() {
  local actual
  actual=$(export_names "$2")
  echo "$1 exports:"; echo "$actual" | sed 's/^/  /'
  if [ "$actual" != "$3" ]; then
    echo "export table differs; expected:"; echo "$3" | sed 's/^/  /'
    exit 1
  fi
  check_imports "$2"
}

# build <cmake --build arguments>: quiet unless it fails.
build() {
  local log
  log=$(mktemp)
  if ! cmake --build "$@" >"$log" 2>&1; then cat "$log"; rm -f "$log"; exit 1; fi
  tail -1 "$log"; rm -f "$log"
}

undecorated() { sed -E 's/^_([A-Za-z0-9_]+)@[0-9]+$/\1/' | sort; }

echo "-- 32-bit Windows"
bash tools/check-win32-link.sh | grep -v '^\[' || exit 1
cmake --preset windows-x86 >/dev/null
build --preset windows-x86 --target PICBOOT_M fwloader
boot32=build-windows-x86/bin/PICBOOT_M.dll
show_exports "PICBOOT_M.dll (32-bit)" "$boot32" \
  "$(printf '%s\n' _OpenPIC@12 _ClosePIC@4 _SendRawData@12 _ReadRawData@12 _SendGetPacket@20 _ReadPIC@12 \
      _WritePIC@12 | sort)"
[ -f build-windows-x86/bin/fwloader.exe ] || { echo "missing 32-bit fwloader.exe"; exit 1; }
check_imports build-windows-x86/bin/fwloader.exe

echo "-- 64-bit Windows"
cmake --preset windows-x64 >/dev/null
build --preset windows-x64
out=build-windows-x64/bin
# 64-bit Windows has no name decoration: the same functions, plain names.
show_exports "ARDVINTFC.dll (64-bit)" "$out/ARDVINTFC.dll" \
  "$(export_names build-win32/bin/ARDVINTFC.dll | undecorated)"
show_exports "PICBOOT_M.dll (64-bit)" "$out/PICBOOT_M.dll" "$(export_names "$boot32" | undecorated)"
check_imports "$out/fwloader.exe"

echo "-- under Wine ($($wine --version))"
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
logs=$(mktemp -d)
cleanup() {
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$logs"
}
trap cleanup EXIT

# run_wine <output file> <program> [arguments...]: the exit status of the
# program, from the output folder as the programs run.
run_wine() {
  local log=$1; shift
  (cd "$out" && timeout -k 10 "$wine_limit" "$wine" "$@" >"$log" 2>&1)
}

for test in windows_library_tests windows_programmer_tests; do
  status=0
  run_wine "$logs/$test" "../tests-bin/$test.exe" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$logs/$test"; echo "$test.exe failed under Wine (status $status)"; exit 1
  fi
  ran=$(sed -nE 's/^\[==========\] ([0-9]+ tests? from [0-9]+ test suites?) ran.*/\1/p' "$logs/$test")
  passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\./\1/p' "$logs/$test")
  echo "$test.exe under Wine: $ran, $passed passed"
done

# The main program's command line for a meter with no driver present: the
# run ends with the connection message and a non-zero exit status.
# Wine shows this machine's root as the drive Z:.
hex="Z:$(echo "$PWD/build-windows-x64/tests/windows/gpasm/application.hex" | tr / '\\')"
status=0
run_wine "$logs/fwloader" fwloader.exe "LANGUE=English" ";device=dorvane;try_both;USBID=305419896;prg=$hex" || status=$?
sed 's/^/  /' "$logs/fwloader"
if [ "$status" -eq 0 ] || ! grep -q "Cannot connect. Please check the USB cable" "$logs/fwloader"; then
  echo "fwloader.exe without a driver: expected the connection message and a non-zero status, got $status"
  exit 1
fi
echo "fwloader.exe without a driver: exit status $status"
echo "Windows: done in $(( $(date +%s) - started )) s"
