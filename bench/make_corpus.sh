#!/usr/bin/env bash
# Builds the benchmark inputs from files on this machine that nobody here wrote.
#
#   bench/make_corpus.sh [output file]
#       the codec corpus (default build-bench/corpus.bin): the first 32 MB of a tar of
#       /usr/include (names sorted) followed by a few program binaries of /usr/bin.
#   bench/make_corpus.sh --trees DIR [tree] [small] [big]
#       the inputs of bench/tree_bench.sh, each built only when it is missing (default: all):
#       DIR/tree     /usr/include and /usr/lib/python3.11, symbolic links left out (~150 MB);
#       DIR/small    100 000 files of 32 bytes to 8 kB (log-uniform sizes), cut from the codec
#                    corpus, 400 to a directory in 250 directories two levels deep;
#       DIR/big.bin  1 GiB: tars of DIR/tree one after another, cut at 2^30 bytes.
set -euo pipefail

make_codec_corpus() {  # output file
  local out=$1 tmp budget size f name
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
}

make_tree() {  # DIR
  local dir=$1
  rm -rf "$dir/tree.part"
  mkdir -p "$dir/tree.part"
  cp -r /usr/include "$dir/tree.part/include"
  cp -r /usr/lib/python3.11 "$dir/tree.part/python" 2>/dev/null || true
  find "$dir/tree.part" -type l -delete
  mv "$dir/tree.part" "$dir/tree"
}

make_small() {  # DIR
  local dir=$1
  [ -f "$dir/corpus.bin" ] || make_codec_corpus "$dir/corpus.bin"
  rm -rf "$dir/small.part"
  python3 - "$dir/corpus.bin" "$dir/small.part" <<'PY'
import math, os, random, sys
data = open(sys.argv[1], 'rb').read()
root = sys.argv[2]
rng = random.Random(15)
pos = 0
for top in range(10):
    for sub in range(25):
        d = os.path.join(root, 'd%02d' % top, 's%02d' % sub)
        os.makedirs(d)
        for k in range(400):
            size = int(math.exp(rng.uniform(math.log(32), math.log(8192))))
            if pos + size > len(data):
                pos = 0
            with open(os.path.join(d, 'f%03d.dat' % k), 'wb') as f:
                f.write(data[pos:pos + size])
            pos += size
PY
  mv "$dir/small.part" "$dir/small"
}

make_big() {  # DIR
  local dir=$1
  [ -d "$dir/tree" ] || make_tree "$dir"
  (for _ in 1 2 3 4 5 6 7 8 9 10; do tar -C "$dir" --sort=name -cf - tree; done) 2>/dev/null |
    head -c $((1024 * 1024 * 1024)) >"$dir/big.part" || true
  [ "$(stat -c %s "$dir/big.part")" -eq $((1024 * 1024 * 1024)) ]
  mv "$dir/big.part" "$dir/big.bin"
}

if [ "${1:-}" = --trees ]; then
  dir=${2:?usage: make_corpus.sh --trees DIR [tree] [small] [big]}
  shift 2
  (($#)) || set -- tree small big
  mkdir -p "$dir"
  for what in "$@"; do
    case $what in
      tree) [ -d "$dir/tree" ] || make_tree "$dir" ;;
      small) [ -d "$dir/small" ] || make_small "$dir" ;;
      big) [ -f "$dir/big.bin" ] || make_big "$dir" ;;
      *) echo "unknown input: $what" >&2; exit 2 ;;
    esac
  done
else
  make_codec_corpus "${1:-build-bench/corpus.bin}"
fi
