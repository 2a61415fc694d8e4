#!/usr/bin/env bash
# Cross-builds zelt.exe and zeltsfx.exe (and the unit tests) for Windows into build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build-windows -j "$(nproc)"
