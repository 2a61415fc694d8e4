#!/usr/bin/env bash
# Builds the programs into build/ (Release); with "asan", into build-asan/ with the address and
# undefined-behaviour sanitizers; with "tsan", the unit and end-to-end suites and the programs they
# run into build-tsan/ with the thread sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
if [ "${1:-}" = asan ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELT_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs"
elif [ "${1:-}" = tsan ]; then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELT_SANITIZE_THREAD=ON >/dev/null
  cmake --build build-tsan -j "$jobs" --target zelt_unit_tests zelt_e2e_tests
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs"
fi
