#!/usr/bin/env bash
# Writes the seed corpora of the archive fuzz targets: small archives made by the packer (every
# method, a comment, a stub, directories, a file of several blocks) and damaged copies of one of
# them. Needs a Release build in build/. Usage: fuzz/make_corpus.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
zelt=$repo/build/zelt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seeds=$work/seeds
mkdir -p "$seeds" "$work/tree/sub/deeper" "$work/tree/empty"
cd "$work/tree"
printf 'abc' >a.txt
printf 'hello hello hello hello hello hello\n%.0s' {1..20} >sub/text.txt
head -c 1500 /dev/zero | tr '\0' 'q' >sub/deeper/runs.bin
printf '%s\n' {1..400} >sub/numbers.txt
: >sub/empty.txt
printf 'A comment\nof two lines\n' >../comment.txt
printf '#!stub\n' >../stub.bin
cd "$work"
run() { (cd tree && "$zelt" "$@" >/dev/null); }
run a -m0 "$seeds/stored" .
run a "$seeds/lz0" .
run a -ml4 "$seeds/lz4" .
run a -mr "$seeds/rle" .
run a -b1 "$seeds/blocks" sub/numbers.txt
run a -z../comment.txt "$seeds/comment" a.txt
run a -s../stub.bin "$seeds/stub" a.txt
run a "$seeds/empty" nothing-here || true
for f in "$seeds"/*; do mv "$f" "${f%.*}.zel" 2>/dev/null || true; done
# Damaged copies: a body length too long, one negative, a name into the trailer, no end mark.
python3 - "$seeds" <<'PY'
import struct, sys, os
d = sys.argv[1]
data = open(os.path.join(d, "lz0.zel"), "rb").read()
n = data[5]  # after the start magic and the empty label: the first name
at = 6 + n
def put(name, b):
    open(os.path.join(d, name), "wb").write(b)
put("body-too-long.zel", data[:at] + struct.pack("<I", 0x100000) + data[at + 4:])
put("body-negative.zel", data[:at] + struct.pack("<I", 0xFFFFFFF0) + data[at + 4:])
put("name-into-trailer.zel", data[:5] + b"\xff" + data[6:])
put("no-end-mark.zel", data[:-9] + b"X" + data[-8:])
# For the repair scan: archives cut short, bytes put between two records, a stub holding a magic.
cuts = os.path.join(d, "cuts")
os.makedirs(cuts)
def cut(name, b):
    open(os.path.join(cuts, name), "wb").write(b)
blocks = open(os.path.join(d, "blocks.zel"), "rb").read()
for name in ("lz0", "blocks", "comment", "stub"):
    whole = open(os.path.join(d, name + ".zel"), "rb").read()
    for back in (5, 40, 300):
        if back < len(whole):
            cut("cut%d-%s.zel" % (back, name), whole[:-back])
first = 6 + data[5] + 4 + struct.unpack("<I", data[6 + data[5]:10 + data[5]])[0]
cut("stray-bytes.zel", data[:first] + b"junk\x07Archive" + data[first:])
cut("magic-in-stub.zel", b"MZ..Zelm\x03abc..." + open(os.path.join(d, "stub.zel"), "rb").read()[:-3])
PY
rm -rf "$repo/fuzz/corpus"
for target in archive_read archive_update archive_repair; do
  mkdir -p "$repo/fuzz/corpus/$target"
  cp "$seeds"/*.zel "$repo/fuzz/corpus/$target/"
done
cp "$seeds"/cuts/*.zel "$repo/fuzz/corpus/archive_repair/"
