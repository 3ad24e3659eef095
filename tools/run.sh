#!/usr/bin/env bash
# Installs what is missing, builds, starts a small fleet of simulated devices
# with ardv-sim on a private device directory and runs dorvane against it.
# The simulator stops when dorvane ends.
#
# The fleet: two Dorvane meters, one with firmware 1.64 and one with 1.52
# (below 1.61, where the user screen's output fields stay disabled), and a
# k-Vane, which lists but is no meter. The meters' input frequencies swing
# slowly, so that continuous reading shows the live values moving. Each meter's EEPROM is kept in
# build/sim-state between runs, so settings written in one run are read in the
# next; delete that folder to start from fresh meters.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target dorvane dorvane-cli fwloader PICBOOT_M ardv-sim ARDVINTFC dorvane_data

bin=build/bin
state=build/sim-state
dir=$(mktemp -d "${TMPDIR:-/tmp}/ardv-run-XXXXXX")   # mode 0700: a directory the link library trusts
sim_pid=
stop() {
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM

"$bin/ardv-sim" --dir "$dir/devices" --state-dir "$state" --trace "$dir/trace.log" \
  --device 0x1A2B:13:1.6.4 --device 0x2C3D:13:1.5.2 --device 0x80000009:18:2.0.3 \
  --frequency 0x1A2B:300:200:60 --frequency 0x2C3D:150:50:90 </dev/null &
sim_pid=$!

for _ in $(seq 100); do
  [ -S "$dir/devices/ARDVUSBCTRL" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "run: ardv-sim did not start"; exit 1; }
  sleep 0.05
done
[ -S "$dir/devices/ARDVUSBCTRL" ] || { echo "run: ardv-sim did not start in time"; exit 1; }

echo "run: the simulated meters are in $dir/devices; from another shell:"
echo "  ARDV_DEVICE_DIR=$dir/devices $bin/dorvane-cli list"
ARDV_DEVICE_DIR="$dir/devices" "$bin/dorvane" "$@"
