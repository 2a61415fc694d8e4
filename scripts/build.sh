#!/usr/bin/env bash
# Builds into build/ (Release): the programs and the tests, or with "programs" the programs alone
# (what scripts/deps.sh build provides is enough for that); with "asan", everything into
# build-asan/ with the address and undefined-behaviour sanitizers; with "tsan", the unit and
# end-to-end suites and the programs they run into build-tsan/ with the thread sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
case ${1:-} in
  asan)
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELT_SANITIZE=ON >/dev/null
    cmake --build build-asan -j "$jobs" ;;
  tsan)
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELT_SANITIZE_THREAD=ON >/dev/null
    cmake --build build-tsan -j "$jobs" --target zelt_unit_tests zelt_e2e_tests ;;
  programs)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELT_TESTS=OFF >/dev/null
    cmake --build build -j "$jobs" ;;
  "")
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELT_TESTS=ON >/dev/null
    cmake --build build -j "$jobs" ;;
  *) echo "usage: scripts/build.sh [programs|asan|tsan]" >&2; exit 2 ;;
esac
