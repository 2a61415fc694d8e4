#!/usr/bin/env bash
# Builds the benchmark corpus from files on this machine that nobody here wrote: the first
# 32 MB of a tar of /usr/include (names sorted) followed by a few program binaries of /usr/bin.
# Usage: bench/make_corpus.sh [output file]   (default: build-bench/corpus.bin)
set -euo pipefail
out=${1:-build-bench/corpus.bin}
mkdir -p "$(dirname "$out")"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
tar -C / --sort=name -cf - usr/include 2>/dev/null | head -c $((32 * 1024 * 1024)) >"$tmp" || true
budget=$((20 * 1024 * 1024))
for name in git perl python3.11 python3 gdb cmake vim.basic bash ls tar; do
  f=/usr/bin/$name
  [ -f "$f" ] || continue
  size=$(stat -L -c %s "$f")
  ((size <= budget)) || continue
  cat "$f" >>"$tmp"
  budget=$((budget - size))
  echo "added $f ($size bytes)" >&2
done
mv "$tmp" "$out"
trap - EXIT
echo "$out: $(stat -c %s "$out") bytes" >&2
