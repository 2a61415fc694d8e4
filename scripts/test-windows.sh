#!/usr/bin/env bash
# Cross-builds the Windows programs into build-windows/ and runs under Wine their unit tests and
# the end-to-end suite of the POSIX build (build/, brought up to date first), whose cross-checks
# also run the POSIX packer beside the Windows one. Wine runs headless, with a prefix of its own
# in a temporary directory.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
scripts/build.sh
scripts/build-windows.sh

export WINEDEBUG=-all
# Wine turns arguments and names on disk into UTF-16 by the locale's character set.
export LC_ALL=C.UTF-8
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

# A test that fails under Wine is run once more before it counts: Wine was seen, rarely and under
# load, to end a test process at start-up with no output. A real fault fails both runs.
(cd build-windows && ctest --output-on-failure -j "$jobs" --repeat until-pass:2)
# As for the unit tests above, a failing end-to-end test runs once more before it counts: under a
# heavy load Wine now and then starts a program that prints nothing at all.
export ZELT_WINDOWS_BIN_DIR="$PWD/build-windows"
e2e_log="$wine_home/e2e.log"
if ! build/tests/zelt_e2e_tests --gtest_brief=1 | tee "$e2e_log"; then
  failed=$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_/.]*\) (.*/\1/p' "$e2e_log" | sort -u | paste -sd: -)
  [ -n "$failed" ] || exit 1
  echo "running once more under Wine: $failed"
  build/tests/zelt_e2e_tests --gtest_brief=1 --gtest_filter="$failed"
fi
