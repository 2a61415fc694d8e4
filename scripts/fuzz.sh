#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the address and undefined-behaviour
# sanitizers into build-fuzz/, and runs each for a bounded time (default 60 s) from its seed
# corpus; a finding (crash, sanitizer report, broken invariant) fails the script and leaves the
# input in build-fuzz/. Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DZELT_FUZZ=ON \
  -DZELT_SANITIZE=ON -DZELT_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target archive_read_fuzz archive_update_fuzz archive_repair_fuzz \
  restore_fuzz codec_fuzz
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in archive_read archive_update archive_repair restore codec; do
  corpus=build-fuzz/corpus-$target
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  echo "== $target: ${seconds} s"
  # Inputs up to 4 KiB keep each run short (the codec target compares with a plain scan).
  log=build-fuzz/$target.log
  status=0
  build-fuzz/fuzz/${target}_fuzz -artifact_prefix="build-fuzz/$target-" -max_len=4096 \
    -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" >"$log" 2>&1 ||
    status=$?
  grep -E '^(Done [0-9]+ runs|stat::average_exec_per_sec|stat::new_units_added)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzzer $target found a failing input (exit $status); see $log" >&2
    exit 1
  fi
done
