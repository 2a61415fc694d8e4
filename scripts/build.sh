#!/usr/bin/env bash
# Builds the programs into build/ (Release) and, with "asan", into build-asan/ with sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
if [ "${1:-}" = asan ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELT_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs"
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs"
fi
