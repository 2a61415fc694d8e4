#!/usr/bin/env bash
# Cross-builds the Windows programs (build-windows/) and runs, under Wine, their unit tests and
# the end-to-end suite of the POSIX build (build/, made first if missing) against zelt.exe and
# zeltsfx.exe. Wine runs headless with a prefix of its own in a temporary directory.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ -x build/tests/zelt_e2e_tests ] || scripts/build.sh
scripts/build-windows.sh

export WINEDEBUG=-all
wine_home=$(mktemp -d)
export WINEPREFIX="$wine_home/prefix"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$wine_home"
}
trap cleanup EXIT
start=$(date +%s)
wineboot -i >/dev/null 2>&1
wineserver -p  # one server for every run, instead of one started per program
echo "Wine prefix ready in $(($(date +%s) - start)) s"

(cd build-windows && ctest --output-on-failure -j "$jobs")
(cd build && ZELT_WINDOWS_BIN_DIR="$PWD/../build-windows" ctest --output-on-failure -j "$jobs" \
  -R '^(Add|List|Delete|Driver|Extract|Sfx|Windows|Blank|Changing|Comment|Damage|Hostile|Restore|Test|Threads|Unchanged|Unreadable)')
