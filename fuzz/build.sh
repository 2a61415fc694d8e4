#!/usr/bin/env bash
# Builds and runs the codec fuzzer with clang's libFuzzer, address and undefined-behaviour
# sanitizers. Usage: fuzz/build.sh [seconds]   (default 60; the corpus stays in build-fuzz/)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
mkdir -p build-fuzz/corpus
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I. \
  fuzz/codec_fuzz.cpp codecs/*.cpp -o build-fuzz/codec_fuzz
# Inputs up to 4 KiB keep the reference scan fast.
build-fuzz/codec_fuzz -artifact_prefix=build-fuzz/ -max_len=4096 -max_total_time="$seconds" build-fuzz/corpus
