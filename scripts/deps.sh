#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing: the POSIX
# build's, and the cross-compiler and Wine for the Windows build.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libvterm-dev pkg-config mandoc dpkg-dev)
# Console programs under Wine need nothing of what Wine recommends (fonts, sound, graphics).
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64)
missing=()
missing_windows=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
for p in "${windows_packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing_windows+=("$p")
done
if ((${#missing[@]} + ${#missing_windows[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
  fi
  if ((${#missing_windows[@]})); then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
      "${missing_windows[@]}"
  fi
fi
