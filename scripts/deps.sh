#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing: the POSIX
# build's, the cross-compiler and Wine for the Windows build, and for the DOS build the 32-bit
# headers of g++ (g++-multilib) and DOSBox. With "bench", also the
# libraries the codec benchmark measures the codecs against (zlib, zstd, lz4); the build itself
# needs none of them.
set -euo pipefail
# musl is the static stub's C library; mandoc lints the man pages; dpkg-dev and file let cpack
# work out the package's dependencies; g++-multilib lets g++ build the DOS stub.
packages=(cmake g++ g++-multilib make musl-tools musl-dev libgtest-dev libvterm-dev pkg-config mandoc dpkg-dev file clang)
# Console programs under Wine, and DOS programs in a DOSBox without a window, need nothing of
# what the two recommend (fonts, sound, graphics).
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64 dosbox)
[ "${1:-}" = bench ] && packages+=(zlib1g-dev libzstd-dev liblz4-dev)
missing=()
missing_windows=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
for p in "${windows_packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing_windows+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if ((${#missing[@]} + ${#missing_windows[@]})); then
  $SUDO apt-get update -q
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
  fi
  if ((${#missing_windows[@]})); then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
      "${missing_windows[@]}"
  fi
fi
# The fuzzers need clang's libFuzzer and sanitizer runtimes, packaged by clang's version.
fuzz_probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if ! echo "$fuzz_probe" | clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "libclang-rt-$major-dev"
fi
