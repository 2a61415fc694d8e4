#!/usr/bin/env bash
# Builds and runs every test, in the Release build and in the sanitizer build, checks the Debian
# package made from the Release build (installing and using it on CI), cross-builds the
# Windows programs and tests them under Wine, and builds the DOS stub and tests it in DOSBox.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
scripts/build.sh
(cd build && ctest --output-on-failure -j "$jobs")
scripts/package.sh
scripts/build.sh asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs")
scripts/test-windows.sh
scripts/test-dos.sh
