#!/usr/bin/env bash
# Packs, extracts and edits a tree of real files (at least 100 MB: /usr/include and
# /usr/lib/python3.11 of this machine) with zelt and, beside it, zip/unzip at their defaults.
# Prints one line per run: what, seconds, resulting bytes. Needs a Release build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
zelt=$PWD/build/zelt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree"
cp -r /usr/include "$work/tree/include"
cp -r /usr/lib/python3.11 "$work/tree/python" 2>/dev/null || true
find "$work/tree" -type l -delete
cd "$work"
echo "tree: $(du -sb tree | cut -f1) bytes in $(find tree -type f | wc -l) files"

run() {  # label, output file, command...
  local label=$1 out=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  printf '%-28s %8.2f s %12s bytes\n' "$label" "$(echo "$end - $start" | bc)" \
    "$( [ -e "$out" ] && stat -c %s "$out" || echo -)"
}

run "zelt a -m0"        m0.zel   "$zelt" a -m0 m0 tree
run "zelt a (LZ level 0)" lz0.zel "$zelt" a lz0 tree
run "zelt a -ml7"       lz7.zel  "$zelt" a -ml7 lz7 tree
run "zelt a -mr"        rle.zel  "$zelt" a -mr rle tree
run "zip -r (default)"  t.zip    zip -qr t.zip tree

for a in lz0 lz7; do
  rm -rf "out-$a" && mkdir "out-$a"
  run "zelt x $a" "-" bash -c "cd out-$a && $zelt x ../$a"
done
rm -rf out-zip && mkdir out-zip
run "unzip" "-" bash -c "cd out-zip && unzip -q ../t.zip"
diff -r tree out-lz7/tree >/dev/null && echo "extracted tree identical"

# The first entry of the archive, removed in place: every other entry moves once.
first=$(python3 -c "d=open('lz0.zel','rb').read(); print(d[6:6+d[5]].decode('cp852').replace(chr(92),'/'))")
cp lz0.zel front.zel
run "zelt d -n (first entry)" front.zel "$zelt" d -n front "$first"
python3 - <<'PY'
import struct
d = open('lz0.zel', 'rb').read()
n = d[5]
end_of_first = 6 + n + 4 + struct.unpack('<I', d[6 + n:10 + n])[0]
print('bytes moved:', len(d) - end_of_first - 9)
PY
