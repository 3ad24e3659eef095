#!/usr/bin/env bash
# The Windows builds, checked on this machine without Windows:
#   32-bit (mingw-w64 i686): ARDVINTFC.dll (tools/check-win32-link.sh),
#     PICBOOT_M.dll and the batch-only fwloader.exe; the export tables hold
#     exactly the decorated stdcall names and nothing but system libraries is
#     imported. 32-bit programs cannot run here, so nothing of it runs.
#   64-bit (mingw-w64 x86_64): the same libraries and program, exporting the
#     same functions under their plain names; its test programs and a batch
#     run of fwloader run under wine64, with no driver present.
#   dorvane-cli.exe, 32-bit (imports checked) and 64-bit; the 64-bit one
#     of test-service/ runs list, read, save, diff, restore and update (which
#     starts fwloader.exe) under wine64 against ardv-sim, and a restore with
#     the meter unplugged in the middle.
#   The 64-bit test libraries (test-service/: ARDVINTFC.dll and PICBOOT_M.dll
#     with the same exports, over the device service's TCP stream form) run
#     under wine64 against the Linux ardv-sim --tcp with two simulated
#     meters: a program lists them and reads their versions, and fwloader.exe
#     programs one of them from the gpasm-built HEX file, also from a path
#     with blanks and non-ASCII letters.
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

# check_imports <file> [also allowed...]: only the system's own libraries.
check_imports() {
  local file=$1 lib; shift
  for lib in $(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/{print tolower($3)}' | sort -u); do
    case " kernel32.dll msvcrt.dll $* " in
      *" $lib "*) ;;
      *) case "$lib" in api-ms-win-*) ;; *) echo "$file imports $lib"; exit 1 ;; esac ;;
    esac
  done
}
# dorvane-cli.exe: SHA-256 from bcrypt.dll, its wide command line from shell32.dll.
cli_imports="bcrypt.dll shell32.dll"

# pugixml for dorvane-cli.exe, built from Debian's source package once.
for arch in x86_64 i686; do
  [ -f "build-mingw-deps/$arch-w64-mingw32/lib/libpugixml.a" ] && continue
  bash tools/build-mingw-pugixml.sh | sed 's/^/  /'
  break
done

# show_exports <title> <dll> <expected names, one a line> [import also allowed]
show_exports() {
  local actual
  actual=$(export_names "$2")
  echo "$1 exports:"; echo "$actual" | sed 's/^/  /'
  if [ "$actual" != "$3" ]; then
    echo "export table differs; expected:"; echo "$3" | sed 's/^/  /'
    exit 1
  fi
  check_imports "$2" "${4:-}"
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
build --preset windows-x86 --target dorvane-cli
cli32=build-windows-x86/bin/dorvane-cli.exe
x86_64-w64-mingw32-objdump -f "$cli32" | grep -q "file format pei-i386" || { echo "$cli32 is not 32-bit"; exit 1; }
check_imports "$cli32" $cli_imports
echo "dorvane-cli.exe (32-bit) imports: $(x86_64-w64-mingw32-objdump -p "$cli32" | awk '/DLL Name:/{printf "%s ", $3}')"

echo "-- 64-bit Windows"
cmake --preset windows-x64 >/dev/null
build --preset windows-x64
out=build-windows-x64/bin
# 64-bit Windows has no name decoration: the same functions, plain names.
show_exports "ARDVINTFC.dll (64-bit)" "$out/ARDVINTFC.dll" \
  "$(export_names build-win32/bin/ARDVINTFC.dll | undecorated)"
show_exports "PICBOOT_M.dll (64-bit)" "$out/PICBOOT_M.dll" "$(export_names "$boot32" | undecorated)"
check_imports "$out/fwloader.exe"
check_imports "$out/dorvane-cli.exe" $cli_imports
# The test libraries: the shipped libraries' exports, and Winsock besides.
test_out=build-windows-x64/test-service
show_exports "test-service/ARDVINTFC.dll (64-bit, TCP)" "$test_out/ARDVINTFC.dll" \
  "$(export_names "$out/ARDVINTFC.dll")" ws2_32.dll
show_exports "test-service/PICBOOT_M.dll (64-bit, TCP)" "$test_out/PICBOOT_M.dll" \
  "$(export_names "$out/PICBOOT_M.dll")" ws2_32.dll

echo "-- the Linux simulator"
# ardv-sim alone, in a Linux build of its own without Qt.
cmake -S . -B build-windows-sim -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_WITH_QT=OFF -DDORVANE_TESTS=OFF \
  -DDORVANE_BENCH=OFF >/dev/null
build build-windows-sim --target ardv-sim
sim=build-windows-sim/bin/ardv-sim
status=0
"$sim" --tcp 0.0.0.0:0 --device 0x1A2B:13:1.6.4 </dev/null 2>&1 | sed 's/^/  /' || status=$?
[ "$status" -ne 0 ] || { echo "ardv-sim --tcp 0.0.0.0 was not refused"; exit 1; }

echo "-- under Wine ($($wine --version))"
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-wine.XXXXXX")
# UTF-8 file names on this side, whatever the caller's locale.
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= LC_ALL=C.UTF-8
# Wine names the profile after the Unix user when it makes the prefix: a
# user name with blanks and letters outside the ANSI code page puts the user's
# folders (%APPDATA%, %LOCALAPPDATA%, %TEMP%) under such a path.
wine_user='Jürgen Ærø Technicien'
export USER="$wine_user" LOGNAME="$wine_user"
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

for test in windows_library_tests windows_programmer_tests windows_platform_tests windows_config_tests; do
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

echo "-- under Wine, against ardv-sim over TCP"
sim_dir="$logs/ardv"
sim_pid=
stop_sim() { if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi; }
trap 'stop_sim; cleanup' EXIT
# A free port picked by the simulator; a short restart delay keeps within
# the programmer's wait after the bootload command.
# Its control commands come through a pipe that this script holds open.
mkfifo "$logs/sim-commands"
exec 7<>"$logs/sim-commands"
"$sim" --dir "$sim_dir" --tcp 127.0.0.1:0 --restart-delay-ms 300 --commands "$logs/sim-commands" \
  --device 0x12345678:13:1.6.4 --device 0x1A2C:13:1.5.5 </dev/null 2>"$logs/sim" &
sim_pid=$!
for _ in $(seq 100); do [ -s "$sim_dir/ARDV_TCP_PORT" ] && break; sleep 0.1; done
[ -s "$sim_dir/ARDV_TCP_PORT" ] || { cat "$logs/sim"; echo "ardv-sim --tcp did not start"; exit 1; }
sed 's/^/  /' "$logs/sim"
ARDV_SERVICE="tcp://127.0.0.1:$(cat "$sim_dir/ARDV_TCP_PORT")"
ARDV_TOKEN_FILE="Z:$(echo "$sim_dir/ARDV_TCP_TOKEN" | tr / '\\')"
export ARDV_SERVICE ARDV_TOKEN_FILE

# run_test_service <output file> <program> [arguments...]: as run_wine, in
# the test libraries' folder.
run_test_service() {
  local log=$1; shift
  (cd "$test_out" && timeout -k 10 "$wine_limit" "$wine" "$@" >"$log" 2>&1)
}

expected_list="2 device(s)
  12345678: version reply F0 01 0D 04 06: type 13, version 1.64
  00001A2C: version reply F0 01 0D 05 05: type 13, version 1.55"
# list_meters <title>: the probe's list, which must show both meters; a meter
# that restarts after programming is awaited for a few seconds.
list_meters() {
  local status
  for _ in $(seq 20); do
    status=0
    run_test_service "$logs/list" windows_service_probe.exe || status=$?
    [ "$status" -eq 0 ] && [ "$(tr -d '\r' <"$logs/list")" = "$expected_list" ] && break
    sleep 0.5
  done
  echo "$1:"; tr -d '\r' <"$logs/list" | sed 's/^/  /'
  if [ "$status" -ne 0 ] || [ "$(tr -d '\r' <"$logs/list")" != "$expected_list" ]; then
    echo "expected (exit status 0):"; echo "$expected_list" | sed 's/^/  /'; echo "got exit status $status"; exit 1
  fi
}
list_meters "windows_service_probe.exe (ARDVINTFC.dll over TCP)"

# program_meter <HEX file on Linux>: fwloader.exe's batch run for the meter
# 0x12345678 (305419896) with the one command line the main program gives
# it (through cmd /s /c, which passes it on as it stands: Wine would put
# quotes around an argument with blanks); exit 0 and "Programming
# complete." expected.
program_meter() {
  local hex status=0
  hex="Z:$(echo "$1" | tr / '\\')"
  run_test_service "$logs/program" cmd /s /c \
    "fwloader.exe LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=$hex" || status=$?
  echo "fwloader.exe (PICBOOT_M.dll over TCP), HEX file $hex:"
  tr -d '\r' <"$logs/program" | tail -4 | sed 's/^/  /'
  echo "  exit status $status"
  if [ "$status" -ne 0 ] || ! grep -q "Programming complete." "$logs/program"; then
    tr -d '\r' <"$logs/program"; echo "expected exit status 0 and \"Programming complete.\""; exit 1
  fi
}
gpasm_hex="$PWD/build-windows-x64/tests/windows/gpasm/application.hex"
program_meter "$gpasm_hex"
list_meters "after programming"
# Blanks, and letters inside and outside the Windows ANSI code page.
odd_folder="$logs/Essais à Zürich"
mkdir -p "$odd_folder"
cp "$gpasm_hex" "$odd_folder/Łódź Ωμέγα réglé.hex"
program_meter "$odd_folder/Łódź Ωμέγα réglé.hex"
list_meters "after programming again"

echo "-- dorvane-cli.exe under Wine, against ardv-sim over TCP"
cli_started=$(date +%s)
# A settings file and the HEX file under blanks and letters inside and
# outside the ANSI code page; the user's folders are those of the profile
# named above.
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
mkdir -p "$logs/Saved settings"
firmware="$odd_folder/Łódź Ωμέγα réglé 1.64.hex"
mkdir -p "$(dirname "$firmware")"
gpasm -q -o "$firmware" tests/app/fixtures/firmware_164.asm
# cli <expected exit status> <title> <arguments...>: dorvane-cli.exe from the
# test folder, its output shown (the last lines of a long one).
cli() {
  local expected=$1 title=$2 status=0; shift 2
  run_test_service "$logs/cli" dorvane-cli.exe "$@" </dev/null || status=$?
  echo "dorvane-cli.exe $title (exit status $status):"
  tr -d '\r' <"$logs/cli" | tail -8 | sed 's/^/  /'
  if [ "$status" -ne "$expected" ]; then
    tr -d '\r' <"$logs/cli"; echo "expected exit status $expected"; exit 1
  fi
}
cli 0 list list
for id in 12345678 00001A2C; do
  grep -q "^0x$id  Dorvane (13)" "$logs/cli" || { echo "list: the meter 0x$id is missing"; exit 1; }
done
file_a=$(winpath "$odd_folder/Łódź Ωμέγα réglé.json")
file_b=$(winpath "$logs/Saved settings/meter B.json")
cli 0 "read" read --id 0x12345678
cli 0 "save" save --id 0x12345678 "$file_a"
[ -s "$odd_folder/Łódź Ωμέγα réglé.json" ] || { echo "save: no file $file_a"; exit 1; }
echo "saved settings file: $file_a"
cli 0 "save (second meter)" save --id 0x1A2C "$file_b"
cli 0 "diff (no difference)" diff --id 0x12345678 "$file_a"
# The second meter's settings onto the first, verified; then its own back.
cli 0 "restore (another meter's settings)" restore --id 0x12345678 "$file_b" --yes
cli 4 "diff (after the restore)" diff --id 0x12345678 "$file_a"
cli 0 "restore (its own settings)" restore --id 0x12345678 "$file_a" --yes
cli 0 "diff (restored)" diff --id 0x12345678 "$file_a"
cli 0 "update" update --id 0x12345678 "$(winpath "$firmware")" --yes
echo "updated from the HEX file: $(winpath "$firmware")"
# The settings kept: only what the update itself sets (its start date) differs.
cli 4 "diff (after the update: settings kept)" diff --id 0x12345678 "$file_a"
if tr -d '\r' <"$logs/cli" | grep -v '^Setting ' | grep -qv '^Start Date/Time '; then
  echo "the update changed settings besides its start date"; exit 1
fi
# A meter unplugged in the middle of a restore: exit 1, the way to go on said.
echo "fault 0x1A2C unplug-after 20" >&7
cli 1 "restore (the meter unplugged in the middle)" restore --id 0x1A2C "$file_a" --yes
echo "plug 0x1A2C" >&7
# The other meter's settings onto the first, unplugged while they are written
# (the scan's version request, the block's 187 reads, three writes): exit 1
# naming the write; plugged back, its own settings are restored, verified.
echo "fault 0x12345678 unplug-after 191" >&7
cli 1 "restore (the meter unplugged while writing)" restore --id 0x12345678 "$file_b" --yes
grep -q 'while writing its settings' "$logs/cli" || { echo "the cut was not in the write"; exit 1; }
echo "plug 0x12345678" >&7
cli 0 "restore (plugged back, its own settings)" restore --id 0x12345678 "$file_a" --yes
# The operations log in the user's own folder; the update's entry names its
# backup there.
log_file="$WINEPREFIX/drive_c/users/$wine_user/AppData/Local/dorvane/operations.jsonl"
[ -s "$log_file" ] || { echo "no operations log in $wine_user's Local\\dorvane folder"; exit 1; }
echo "operations log: $(wc -l <"$log_file") entries in $log_file"
backup=$(grep '"operation":"update"' "$log_file" | sed -nE 's/.*"backup":"([^"]*)".*/\1/p' | tail -1)
case "$backup" in
  *"$wine_user"*AppData*Roaming*) echo "the update's backup, as the log names it: $backup" ;;
  *) cat "$log_file"; echo "the log names no backup in the user's folder"; exit 1 ;;
esac
echo "dorvane-cli.exe under Wine: done in $(( $(date +%s) - cli_started )) s"
stop_sim
sim_pid=
echo "Windows: done in $(( $(date +%s) - started )) s"
