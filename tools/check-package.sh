#!/usr/bin/env bash
# Builds the Debian package, installs it with dpkg and uses the installed
# files as a user who cannot write /usr/lib/dorvane (nobody, with a home of
# its own in a scratch folder): dorvane-cli against an ardv-sim started from
# the package, a firmware update through the installed fwloader, and dorvane
# offscreen until its device list has scanned the meters. Then removes the
# package and checks that nothing of it is left under /usr.
#
# Usage: tools/check-package.sh [BUILD_DIR | PACKAGE.deb]   (default: build-ci
# when it exists, so that CI packages the build it has just tested; a .deb is
# checked as it is)
# Needs root or sudo (dpkg -i). Every step runs under timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo -n); fi
build=${1:-}
[ -z "$build" ] && [ -d build-ci ] && build=build-ci

if [[ "$build" == *.deb ]]; then
  deb=$build
else
  deb=$(timeout 900 bash tools/package.sh $build | tail -n 1)
fi
echo "check-package: $deb"
dpkg-deb -c "$deb" | awk '{print $1, substr($0, index($0, "./"))}'

work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-pkg-XXXXXX")
chmod 755 "$work"
user=nobody
group=$(id -gn nobody)
home="$work/home"
mkdir -p "$home"
chown "$user:$group" "$home"
chmod 700 "$home"
sim_pid=
installed=

cleanup() {
  status=$?
  if [ -n "$sim_pid" ]; then kill -TERM "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  if [ -n "$installed" ]; then timeout 120 "${sudo_cmd[@]}" dpkg -r dorvane >/dev/null 2>&1 || true; fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
fail() { echo "check-package: FAILED: $*" >&2; exit 1; }

# The user's environment: its own home, nothing of root's.
as_user() {
  timeout "$1" setpriv --reuid="$user" --regid="$group" --clear-groups --reset-env -- \
    env HOME="$home" TMPDIR="$home/tmp" ARDV_DEVICE_DIR="$home/devices" QT_QPA_PLATFORM=offscreen \
    "${@:2}"
}

find /usr -xdev | sort > "$work/usr-before"
timeout 300 "${sudo_cmd[@]}" dpkg -i "$deb" >/dev/null
installed=yes
lib=/usr/lib/dorvane
for f in "$lib/dorvane" "$lib/fwloader" "$lib/ardv-sim" "$lib/libARDVINTFC.so" "$lib/libPICBOOT_M.so" \
  "$lib/config.xml" "$lib/Table US.xml" "$lib/Table EU.xml" "$lib/fwloader.INI" /usr/bin/dorvane /usr/bin/ardv-sim \
  /usr/share/applications/dorvane.desktop /usr/share/icons/hicolor/scalable/apps/dorvane.svg; do
  [ -e "$f" ] || fail "$f is not installed"
done
find "$lib" -type f -exec md5sum {} + | sort > "$work/lib-before"
mkdir -p "$home/tmp"
chown "$user:$group" "$home/tmp"
as_user 10 test ! -w "$lib" || fail "$user may write $lib"
[ "$(as_user 10 dorvane --version)" = "$(as_user 10 ardv-sim --version | sed 's/^ardv-sim/dorvane/')" ] ||
  fail "dorvane --version and ardv-sim --version differ"

# Simulated meters, from the installed files, as the same user.
as_user 600 ardv-sim --dir "$home/devices" --restart-delay-ms 200 --trace "$home/trace.log" \
  --device 0x1A2B:13:1.6.4 --device 0x2C3D:13:1.5.2 </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  [ -S "$home/devices/ARDVUSBCTRL" ] && break
  kill -0 "$sim_pid" 2>/dev/null || fail "ardv-sim did not start: $(cat "$work/sim.log")"
  sleep 0.1
done
[ -S "$home/devices/ARDVUSBCTRL" ] || fail "ardv-sim did not start in time"

if [ -x /usr/bin/dorvane-cli ]; then
  as_user 10 dorvane-cli --version
  listed=$(as_user 30 dorvane-cli list) || fail "dorvane-cli list: $listed"
  echo "$listed"
  grep -q 'Dorvane' <<<"$listed" || fail "dorvane-cli list shows no Dorvane"
else
  echo "check-package: no dorvane-cli in this package"
fi

# A firmware update through the installed programmer: its region files go to
# a private folder of the run, which it removes.
if command -v gpasm >/dev/null; then
  gpasm -q -o "$work/app.hex" tests/app/fixtures/firmware_164.asm >/dev/null 2>&1 || fail "gpasm"
  chmod 644 "$work/app.hex"
  as_user 180 "$lib/fwloader" "LANGUE=English ;device=dorvane;try_both;USBID=6699;prg=$work/app.hex;batch" \
    >"$work/fwloader.log" 2>&1 || fail "fwloader: $(cat "$work/fwloader.log")"
  # Without a runtime folder the meters' lock files live in dorvane-<uid>,
  # kept across runs like /run/user's; anything else is left over.
  lock_folder="dorvane-$(id -u "$user")"
  left=$(ls -A "$home/tmp" | grep -vx "$lock_folder" || true)
  [ -z "$left" ] || fail "fwloader left $left in its temporary folder"
  if [ -d "$home/tmp/$lock_folder" ]; then
    others=$(ls -A "$home/tmp/$lock_folder" | grep -v '^meter-[0-9A-F]\{8\}\.lock$' || true)
    [ -z "$others" ] || fail "fwloader left $others in its lock folder"
  fi
  # The meter restarts into its new firmware; the device list would miss it
  # while it is away.
  for _ in $(seq 100); do
    [ -S "$home/devices/ARDV_DEV_00001A2B" ] && break
    sleep 0.1
  done
  [ -S "$home/devices/ARDV_DEV_00001A2B" ] || fail "the updated meter did not come back into its firmware"
  echo "check-package: firmware updated by the installed fwloader"
fi

# dorvane as the desktop starts it, offscreen, until its device list has
# asked every meter its version.
read -r -a command < <(sed -n 's/^Exec=//p' /usr/share/applications/dorvane.desktop)
before=$(wc -l <"$home/trace.log")
as_user 120 "${command[@]}" >"$work/dorvane.log" 2>&1 &
dorvane_pid=$!
# The device list asks each device for its version ("dev W F0").
scanned() {
  tail -n +"$((before + 1))" "$home/trace.log" | grep -o -E '0000(1A2B|2C3D) dev W F0' | sort -u | wc -l
}
shown=
for _ in $(seq 900); do
  if [ "$(scanned)" -eq 2 ]; then shown=yes; break; fi
  kill -0 "$dorvane_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$dorvane_pid" 2>/dev/null || fail "dorvane ended early: $(cat "$work/dorvane.log")"
kill -TERM "$dorvane_pid" 2>/dev/null || true
wait "$dorvane_pid" 2>/dev/null || true
[ -n "$shown" ] || fail "dorvane's device list did not scan the meters: $(cat "$work/dorvane.log"); trace: $(tail -n +"$((before + 1))" "$home/trace.log" | cut -c1-60 | tail -20)"
echo "check-package: dorvane started and its device list scanned the meters"

find "$lib" -type f -exec md5sum {} + | sort > "$work/lib-after"
diff "$work/lib-before" "$work/lib-after" || fail "something changed in $lib"

kill -TERM "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
sim_pid=
timeout 120 "${sudo_cmd[@]}" dpkg -r dorvane >/dev/null
installed=
find /usr -xdev | sort > "$work/usr-after"
# Caches that dpkg triggers rebuild are the system's, not the package's.
left=$(comm -13 "$work/usr-before" "$work/usr-after" | grep -v -E 'icon-theme\.cache$|mimeinfo\.cache$' || true)
[ -z "$left" ] || fail "left behind in /usr: $left"
echo "check-package: installed, used and removed cleanly in $(( $(date +%s) - started )) s"
