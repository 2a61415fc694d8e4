#!/usr/bin/env bash
# Cross-builds the Windows programs into build-windows/ and runs their unit tests under Wine.
# Wine runs headless, with a prefix of its own in a temporary directory.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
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
mkdir -p "$WINEPREFIX"
wineserver -p  # one server for every run, instead of one started for each program
wineboot -i >/dev/null 2>&1
echo "Wine prefix made in $(($(date +%s) - start)) s"

(cd build-windows && ctest --output-on-failure -j "$jobs")
