#!/usr/bin/env bash
# Builds and runs every test, in the Release build and in the sanitizer build, checks the sources
# with clang-tidy and their layout with clang-format, runs the unit and end-to-end suites in the
# thread-sanitizer build (a race, in the programs or in the tests, fails its test), checks the
# Debian package made from the Release build (installing and using it on CI), cross-builds the
# Windows programs and tests them under Wine, and builds the DOS stub and tests it in DOSBox.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
scripts/build.sh
(cd build && ctest --output-on-failure -j "$jobs")
scripts/tidy.sh
scripts/format-check.sh
scripts/package.sh
scripts/build.sh asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs")
scripts/build.sh tsan
(cd build-tsan && ctest --output-on-failure -j "$jobs" -L '^(unit|e2e)$')
scripts/test-windows.sh
scripts/test-dos.sh
