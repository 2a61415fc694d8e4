#!/usr/bin/env bash
# The packing goals side by side: `zelt a` of the tree against `tar cf - tree | zstd -1 -T0`, and
# of the 1 GiB file against `zstd -1 -T0`, on all cores and pinned to two (taskset -c 0,1). All
# commands take turns within each round; printed are the median seconds of each and the median
# over the rounds of each zelt/peer ratio.
#
#   bench/pack_goals.sh [-r ROUNDS] [NAME=ZELT...]     (default: 5 rounds, build/zelt)
#
# Several builds can be measured in one run, e.g. before=old/zelt after=build/zelt. The inputs
# come from bench/make_corpus.sh --trees (in $ZELT_BENCH_DATA, default build-bench/data).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
data=${ZELT_BENCH_DATA:-$root/build-bench/data}
rounds=5
if [ "${1:-}" = -r ]; then
  rounds=$2
  shift 2
fi
(($#)) || set -- "zelt=$root/build/zelt"
bench/make_corpus.sh --trees "$data" tree big
work=$(mktemp -d "${TMPDIR:-/tmp}/zelt-goals.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $rounds rounds: $*"

run() {  # ROUND CPUS INPUT LABEL COMMAND...
  local round=$1 cpus=$2 input=$3 label=$4 t0 t1
  shift 4
  rm -f "$work"/out.*
  sync
  t0=$(date +%s%N)
  taskset -c "$cpus" "$@" >/dev/null
  t1=$(date +%s%N)
  echo "$round;$cpus;$input;$label;$(((t1 - t0) / 1000))" >>"$work/results"
}

all="0-$(($(nproc) - 1))"
cd "$data"
for ((round = 1; round <= rounds; round++)); do
  for cpus in "$all" 0,1; do
    for build in "$@"; do
      run "$round" "$cpus" tree "${build%%=*}" "${build#*=}" a "$work/out.zel" tree
    done
    run "$round" "$cpus" tree peer bash -c "tar cf - tree | zstd -q -1 -T0 -o '$work/out.zst'"
    for build in "$@"; do
      run "$round" "$cpus" big "${build%%=*}" "${build#*=}" a "$work/out.zel" big.bin
    done
    run "$round" "$cpus" big peer zstd -q -1 -T0 big.bin -o "$work/out.zst"
  done
done

median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
for cpus in "$all" 0,1; do
  for input in tree big; do
    peer="tar cf - tree | zstd -1 -T0"
    [ "$input" = big ] && peer="zstd -1 -T0"
    printf '  cpus %-5s %-5s %-28s %7.3f s\n' "$cpus" "$input" "$peer" "$(awk -F';' -v c="$cpus" -v i="$input" \
      '$2 == c && $3 == i && $4 == "peer" {print $5 / 1e6}' "$work/results" | median)"
    for build in "$@"; do
      name=${build%%=*}
      printf '  cpus %-5s %-5s %-28s %7.3f s   ratio to peer: median %.2f\n' "$cpus" "$input" "zelt a ($name)" \
        "$(awk -F';' -v c="$cpus" -v i="$input" -v l="$name" '$2 == c && $3 == i && $4 == l {print $5 / 1e6}' "$work/results" | median)" \
        "$(awk -F';' -v c="$cpus" -v i="$input" -v l="$name" '$2 == c && $3 == i {t[$1, $4] = $5}
          END {for (k in t) {split(k, p, SUBSEP); if (p[2] == l && (p[1], "peer") in t) print t[k] / t[p[1], "peer"]}}' \
          "$work/results" | median)"
    done
  done
done
