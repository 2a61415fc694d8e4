#!/usr/bin/env bash
# Builds the DOS programs (ZELTSFX.EXE and the DOSBox tests' helpers) into build-dos/ with this
# machine's g++ for real mode; "checked" builds the form that stops at any copy past a segment's
# end into build-dos-checked/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-dos
checked=OFF
if [ "${1:-}" = checked ]; then
  dir=build-dos-checked
  checked=ON
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZELT_DOS_CHECKED=$checked \
  -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386.cmake >/dev/null
cmake --build "$dir" -j "$(nproc)"
