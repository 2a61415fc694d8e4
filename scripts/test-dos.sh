#!/usr/bin/env bash
# Builds the DOS programs into build-dos/ (and the checked form into build-dos-checked/) and
# runs the DOS tests of the end-to-end suite of the POSIX build (build/, brought up to date
# first) in DOSBox, headless, every run under a time limit: once with the DOS stub, once with
# its checked form, which ends with exit code 250 where a copy would run past a segment's end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
scripts/build-dos.sh
scripts/build-dos.sh checked
start=$(date +%s)
ZELT_DOS_BIN_DIR="$PWD/build-dos" build/tests/zelt_e2e_tests --gtest_brief=1 --gtest_filter='DosHost.*:DosConsole.*:DosEncoder.*:DosFarCalls.*:DosPacker.*'
ZELT_DOS_BIN_DIR="$PWD/build-dos-checked" ZELT_DOS_CHECKED=1 build/tests/zelt_e2e_tests --gtest_brief=1 \
  --gtest_filter='DosHost.*:DosConsole.*:DosEncoder.*:DosFarCalls.*:DosPacker.*:-DosHost.ThePackerFindsTheDosStubByItsShortName'
echo "DOSBox runs took $(($(date +%s) - start)) s"
