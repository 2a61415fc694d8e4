#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the sources of the programs as the Release
# build in build/ compiles them; a finding fails the script. The Windows host files are left to
# the Windows build, whose compiler flags this host's clang cannot take.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/compile_commands.json ] || scripts/build.sh
files=$(git ls-files 'archive/*.cpp' 'codecs/*.cpp' 'console/*.cpp' 'fs/*.cpp' 'packer/*.cpp' \
  'select/*.cpp' 'sfx/*.cpp' 2>/dev/null | grep -v '_windows\.cpp$' ||
  find archive codecs console fs packer select sfx -name '*.cpp' ! -name '*_windows.cpp')
# The GCC-only warning options of the build are unknown to clang.
run-clang-tidy -quiet -p build -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option $files \
  >build/tidy.log 2>&1 || { grep -E 'warning:|error:' build/tidy.log >&2; exit 1; }
echo "clang-tidy: no findings in $(echo "$files" | wc -w) files"
