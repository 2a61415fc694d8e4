#!/usr/bin/env bash
# Installs the Debian packages a job needs, when they are missing. Usage: scripts/deps.sh [job]
#   build  what building the programs needs: the compiler, CMake, musl, the static stub's
#          C library, and the compiler's 32-bit support, which the DOS stub is built with
#          (the demo's and the installation's job);
#   test   (the default) that, and what the tests need besides: the test framework, the
#          terminal emulator library of the terminal tests, the man page and package linters,
#          the package tools, the cross-compiler and Wine for the Windows build, DOSBox for the DOS
#          build, clang, its fuzzing runtimes and clang-tidy;
#   bench  the test job's, and the libraries the codec benchmark measures the codecs against
#          (zlib, zstd, lz4); the build itself needs none of them.
set -euo pipefail
job=${1:-test}
case $job in
  build | test | bench) ;;
  *) echo "usage: scripts/deps.sh [build|test|bench]" >&2; exit 2 ;;
esac

# Packages that need nothing of what they recommend (the compilers' extras; Wine's fonts, sound
# and graphics), and those installed with it.
plain_packages=(cmake g++ g++-multilib make musl-tools musl-dev)
packages=()
if [ "$job" != build ]; then
  # dpkg-dev and file let cpack work out the package's dependencies; clang-tidy checks the
  # sources (scripts/tidy.sh).
  packages+=(libgtest-dev libvterm-dev pkg-config mandoc lintian dpkg-dev file clang clang-tidy
    clang-format)
  # Xvfb, xdotool and ImageMagick take and read DOSBox's own screenshot of the DOS screen.
  plain_packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64 dosbox xvfb x11-utils xdotool
    imagemagick)
fi
[ "$job" = bench ] && packages+=(zlib1g-dev libzstd-dev liblz4-dev)

missing=()
missing_plain=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
for p in "${plain_packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing_plain+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if ((${#missing[@]} + ${#missing_plain[@]})); then
  $SUDO apt-get update -q
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
  fi
  if ((${#missing_plain[@]})); then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
      "${missing_plain[@]}"
  fi
fi
[ "$job" = build ] && exit 0
# The fuzzers need clang's libFuzzer and sanitizer runtimes, packaged by clang's version.
fuzz_probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if ! echo "$fuzz_probe" | clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "libclang-rt-$major-dev"
fi
