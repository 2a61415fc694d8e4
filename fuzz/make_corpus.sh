#!/usr/bin/env bash
# Writes the seed corpora of the archive fuzz targets: small archives made by the packer (every
# method, a comment, a stub, directories, a file of several blocks) and damaged copies of one of
# them; then the restore target's, made from those. Needs a Release build in build/.
# Usage: fuzz/make_corpus.sh, or fuzz/make_corpus.sh restore for the restore target's alone.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

# The restore target's inputs: two bytes of settings and what stands in the destination (see
# fuzz/restore_fuzz.cpp), then an archive; among them copies of one archive whose entries carry
# hostile names (climbing out, absolute, with a drive, through the links the target puts in the
# destination).
restore_corpus() {
  rm -rf "$repo/fuzz/corpus/restore"
  mkdir -p "$repo/fuzz/corpus/restore"
  python3 - "$repo/fuzz/corpus/archive_read" "$repo/fuzz/corpus/restore" <<'PY'
import os, struct, sys
seeds, out = sys.argv[1:]
def read(name):
    return open(os.path.join(seeds, name), "rb").read()
def put(name, settings, layout, archive):
    open(os.path.join(out, name), "wb").write(bytes([settings, layout]) + archive)
def renamed(archive, names):
    # Walks the records from the first (after the start magic and the label) and gives each
    # the next of `names`.
    at = 5 + archive[4]
    result = archive[:at]
    for name in names:
        n = archive[at]
        length = struct.unpack("<I", archive[at + 1 + n:at + 5 + n])[0]
        result += bytes([len(name)]) + name + archive[at + 1 + n:at + 5 + n + length]
        at += 5 + n + length
    return result + archive[at:]
lz0 = read("lz0.zel")
for name, settings, layout in [
        ("plain", 0x00, 0x00), ("link-sub", 0x00, 0x01), ("names-only-link-file", 0x01, 0x02),
        ("all-newer-file", 0x02, 0x0C), ("read-only-kept", 0x04, 0x14),
        ("in-the-way", 0x02, 0x20), ("names-fail", 0x00, 0x40), ("full-disk", 0x00, 0x84),
        ("test", 0x08, 0x03), ("replace-fails", 0x10, 0x06), ("streamed", 0x20, 0x00)]:
    put(name, settings, layout, lz0)
hostile = renamed(lz0, [b"..\\evil.txt", b"up\\inner\\", b"C:..\\drive.txt",
                        b"root\\numbers.txt", b"sub/../../slash.txt", b"up\\runs.bin"])
put("hostile", 0x00, 0x01, hostile)
put("hostile-names-only", 0x03, 0x02, hostile)
for name in ("blocks", "rle", "comment", "body-too-long", "no-end-mark", "name-into-trailer"):
    put(name, 0x00, 0x00, read(name + ".zel"))
PY
}
if [ "${1:-}" = restore ]; then
  restore_corpus
  exit
fi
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
for target in archive_read archive_update archive_repair; do
  rm -rf "$repo/fuzz/corpus/$target"
  mkdir -p "$repo/fuzz/corpus/$target"
  cp "$seeds"/*.zel "$repo/fuzz/corpus/$target/"
done
cp "$seeds"/cuts/*.zel "$repo/fuzz/corpus/archive_repair/"
restore_corpus
