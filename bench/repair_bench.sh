#!/usr/bin/env bash
# Times "zelt r" on an archive of about 1 GiB cut short in its last entry, against "zelt t" on the
# whole archive; the goal is at most twice as long. The archive packs the 1 GiB input big.bin of
# bench/make_corpus.sh (built into build-bench/data, or $ZELT_BENCH_DATA, when missing) under
# several names with the default method until it passes 1 GiB. Work files go to $ZELT_BENCH_WORK
# (default: a temporary directory beside the data, on the same disk as a user's archives).
#   bench/repair_bench.sh [rounds]    # default 5 rounds; ZELT=path/to/zelt measures another build
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
zelt=$(realpath "${ZELT:-build/zelt}")
data=${ZELT_BENCH_DATA:-build-bench/data}
[ -f "$data/big.bin" ] || bench/make_corpus.sh --trees "$data" big
work=$(mktemp -d "${ZELT_BENCH_WORK:-$data}/repair.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
for i in 1 2 3 4 5 6 7 8; do
  ln "$(realpath "$data/big.bin")" "$work/in/big$i.bin" 2>/dev/null ||
    cp "$data/big.bin" "$work/in/big$i.bin"
  (cd "$work/in" && "$zelt" a ../whole "big$i.bin" >/dev/null)
  (($(stat -c %s "$work/whole.zel") >= 1 << 30)) && break
done
size=$(stat -c %s "$work/whole.zel")
head -c $((size - 100000)) "$work/whole.zel" >"$work/cut.zel"
echo "archive: $size bytes in $(ls "$work/in" | wc -l) entries; cut 100 000 bytes short"
cat "$work/whole.zel" "$work/cut.zel" >/dev/null  # page cache warm
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null || true; e=$(date +%s.%N); echo "$e - $s" | bc; }
for ((i = 0; i < rounds; i++)); do
  echo "t $(seconds "$zelt" t "$work/whole.zel")"
  rm -f "$work/new.zel"
  sync
  echo "r $(seconds "$zelt" r "$work/cut.zel" "$work/new.zel")"
done | sort -k1,1 -k2,2n | awk '
  { t[$1] = t[$1] " " $2; n[$1]++; v[$1, n[$1]] = $2 }
  END {
    for (k in n) { m[k] = v[k, int((n[k] + 1) / 2)]; printf "%s: median %.3f s (%s )\n", k, m[k], t[k] }
    printf "r / t = %.2f (goal: at most 2)\n", m["r"] / m["t"]
  }'
"$zelt" t "$work/new.zel" | tail -n 1
