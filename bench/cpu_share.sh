#!/usr/bin/env bash
# The whole program's CPU share with "Dynamic Reading" on at one tick a
# second, against ardv-sim answering after 1 ms as a USB device would.
#
#   bash bench/cpu_share.sh [BUILD_DIR] [SECONDS] [REPEATS]
#
# Starts ardv-sim with one swinging Dorvane and dorvane on the offscreen
# platform; the driver plugin (bench/driver) picks the meter and ticks the box.
# Reads utime + stime of dorvane (all its threads) from /proc/<pid>/stat over
# SECONDS, REPEATS times, and prints the share of one core, the command cycles
# the simulator saw and the CPU time per cycle. CPU time is what counts here:
# the machine may be busy with other work.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-30}
repeats=${3:-3}
bin=$build/bin
plugins=$build/bench-bin/plugins
[ -x "$bin/dorvane" ] && [ -x "$bin/ardv-sim" ] || { echo "cpu_share: build dorvane and ardv-sim in $build first"; exit 1; }
[ -f "$plugins/generic/libdorvanedriver.so" ] || { echo "cpu_share: build the target dorvanedriver in $build first"; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/ardv-cpu-XXXXXX")
sim_pid= dorvane_pid=
stop() {
  for pid in $dorvane_pid $sim_pid; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM

# The program writes config.xml beside itself: run a copy of the folder.
mkdir "$dir/bin"
cp -a "$bin"/. "$dir/bin/"

"$dir/bin/ardv-sim" --dir "$dir/devices" --latency-ms 1 --trace "$dir/trace.log" \
  --device 0x1A2B:13:1.6.4 --frequency 0x1A2B:300:200:60 </dev/null >/dev/null &
sim_pid=$!
for _ in $(seq 100); do [ -S "$dir/devices/ARDVUSBCTRL" ] && break; sleep 0.05; done

QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$PWD/$plugins" QT_QPA_GENERIC_PLUGINS=dorvanedriver \
  ARDV_DEVICE_DIR="$dir/devices" "$dir/bin/dorvane" 2>"$dir/dorvane.log" &
dorvane_pid=$!
for _ in $(seq 200); do grep -q "Dynamic Reading on" "$dir/dorvane.log" 2>/dev/null && break; sleep 0.1; done
grep -q "Dynamic Reading on" "$dir/dorvane.log" || { echo "cpu_share: Dynamic Reading did not start"; cat "$dir/dorvane.log"; exit 1; }
sleep 3   # past the first ticks

tck=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$dorvane_pid/stat"; }
frames() { grep -c ' W ' "$dir/trace.log" || true; }

echo "dorvane $bin, ${seconds} s per run, ardv-sim --latency-ms 1"
for run in $(seq "$repeats"); do
  c0=$(cpu_ticks); f0=$(frames); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_ticks); f1=$(frames); t1=$(date +%s.%N)
  awk -v c="$((c1 - c0))" -v tck="$tck" -v t0="$t0" -v t1="$t1" -v f="$((f1 - f0))" -v run="$run" 'BEGIN {
    cpu = c / tck; wall = t1 - t0
    printf "run %d: CPU %.2f s in %.1f s = %.2f %% of one core; %d command cycles (%.0f/s), %.0f us CPU per cycle\n",
           run, cpu, wall, 100 * cpu / wall, f, f / wall, f ? 1e6 * cpu / f : 0 }'
done
