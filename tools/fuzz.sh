#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each for a
# minute (FUZZ_SECONDS to change it). A finding fails the run and leaves its
# input in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
# Only the fuzzers: the programs that link the instrumented parsers are built
# and tested by the other presets.
cmake --build --preset fuzz --target fuzz-hex_loader fuzz-options
mkdir -p build-fuzz/findings
for target in build-fuzz/fuzz-bin/fuzz-*; do
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  # Seeds: the test tree's PIC18 programs assembled, the shipped INI file with
  # the main program's command line.
  case "$name" in
    fuzz-hex_loader)
      for source in tests/programmer/fixtures/*.asm; do
        gpasm -o "$corpus/$(basename "$source" .asm).hex" "$source" >/dev/null 2>&1 || true
        rm -f "$corpus"/*.lst "$corpus"/*.cod
      done ;;
    fuzz-options)
      { cat data/fwloader.INI; printf '\0LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=/tmp/app.hex'; } \
        >"$corpus/shipped" ;;
  esac
  echo "fuzz: $name for ${seconds} s"
  started=$(date +%s)
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/"$name"- "$corpus" 2>&1 | tail -n 12
  echo "fuzz: $name ran $(( $(date +%s) - started )) s without a finding"
done
