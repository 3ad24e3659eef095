#!/usr/bin/env bash
# Installs what is missing, builds, starts simulated meters with ardv-sim on a
# private device directory and lists them through the link library, as the
# device list of the program does. Stops the simulator on the way out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target ardv-sim ardv-list ARDVINTFC

bin=build/bin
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

# Three meters that answer and one that stays silent (not listed).
"$bin/ardv-sim" --dir "$dir/devices" --trace "$dir/trace.log" \
  --device 0x1A2B:13:1.6.1 --device 0x80000003:18:2.0.3 --device 0x2C00:5:2.1.0 \
  --device 0x3D00:13:1.4.5 --silent 0x3D00 </dev/null &
sim_pid=$!

for _ in $(seq 100); do
  [ -S "$dir/devices/ARDVUSBCTRL" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "run: ardv-sim did not start"; exit 1; }
  sleep 0.05
done
[ -S "$dir/devices/ARDVUSBCTRL" ] || { echo "run: ardv-sim did not start in time"; exit 1; }

ARDV_DEVICE_DIR="$dir/devices" "$bin/ardv-list"
