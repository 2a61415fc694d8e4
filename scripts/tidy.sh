#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the sources of the programs, with the compile
# commands of a Release configuration in build-tidy/ (configured only, nothing is built); a
# finding fails the script. The stub's static build is left out of that configuration: its musl
# options are for GCC. The Windows host files are left to the Windows build, whose compiler flags
# this host's clang cannot take, and the DOS host files to the DOS build (real mode, GCC only).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Release -DZELT_STATIC_STUB=OFF -DZELT_TESTS=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
files=$(find archive codecs console fs packer restore select sfx -name '*.cpp' ! -name '*_windows.cpp' \
  ! -name '*_dos.cpp' | sort)
# The GCC-only warning options of the build are unknown to clang.
run-clang-tidy -quiet -p build-tidy -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option $files \
  >build-tidy/tidy.log 2>&1 || { grep -E 'warning:|error:' build-tidy/tidy.log >&2; exit 1; }
echo "clang-tidy: no findings in $(echo "$files" | wc -w) files"
