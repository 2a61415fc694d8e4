#!/usr/bin/env bash
# Times "zelt d -n" on a generated archive of about 600 MB whose first entry is deleted, so that
# every other entry moves: two builds of zelt take turns, and the median of each is printed.
#   bench/delete_in_place_bench.sh OLD_ZELT NEW_ZELT [rounds]
set -euo pipefail
old=$(realpath "$1") new=$(realpath "$2") rounds=${3:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/orig.zel" <<'PY'
import os, struct, sys
def counted(s): return bytes([len(s)]) + s
def field(tag, value): return counted(tag) + counted(value)
def entry(name, data):
    fields = (field(b'Size', struct.pack('<I', len(data))) + field(b'MsAttr', b' ') +
              field(b'MsTime', struct.pack('<I', 0x26CF63C0)) + b'\0')
    body = counted(b'') + counted(b'Archive') + fields + data
    return counted(name) + struct.pack('<I', len(body)) + body
block = os.urandom(1 << 20)
with open(sys.argv[1], 'wb') as f:
    f.write(b'Zelm' + counted(b''))
    f.write(entry(b'GONE.BIN', block))
    for i in range(5):
        f.write(entry(b'KEEP%d.BIN' % i, block * 120))
    f.write(b'\0Zelm' + struct.pack('<I', 0))
PY
cd "$work"
for ((i = 0; i < rounds; i++)); do
  for which in old new; do
    bin=$old; [ "$which" = new ] && bin=$new
    cp orig.zel a.zel
    start=$(date +%s.%N)
    "$bin" d -n a GONE.BIN >/dev/null
    end=$(date +%s.%N)
    echo "$which $(echo "$end - $start" | bc)"
  done
done | sort -k1,1 -k2,2n | awk '
  { t[$1] = t[$1] " " $2; n[$1]++; v[$1, n[$1]] = $2 }
  END { for (k in n) printf "%s: median %.3f s (%s )\n", k, v[k, int((n[k] + 1) / 2)], t[k] }'
