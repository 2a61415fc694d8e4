#!/usr/bin/env bash
# Packs one input with zelt at several thread counts, the counts taking turns within each round:
# the median wall time, CPU time (user + system, all threads) and peak memory of each count, the
# speed-up over one thread and the CPU time over the one-thread CPU time.
#
#   bench/threads_bench.sh [-r ROUNDS] INPUT [THREADS...]     (default: 7 rounds, 1 2 4 8 and all)
#
# INPUT is a file or directory; it is packed from its parent directory. Runs build/zelt, or the
# program that $ZELT names. The page cache is warm, a sync comes before each run.
set -euo pipefail
cd "$(dirname "$0")/.."
zelt=${ZELT:-$PWD/build/zelt}
rounds=7
if [ "${1:-}" = -r ]; then
  rounds=$2
  shift 2
fi
input=$(realpath "${1:?usage: threads_bench.sh [-r ROUNDS] INPUT [THREADS...]}")
shift
(($#)) || set -- 1 2 4 8 "$(nproc)"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelt-threads.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $zelt, $input, $rounds rounds"
cd "$(dirname "$input")"
for ((round = 1; round <= rounds; round++)); do
  for t in "$@"; do
    rm -f "$work/a.zel"
    sync
    t0=$(date +%s%N)
    ZELT_THREADS=$t /usr/bin/time -f "%U %S %M" -o "$work/time" "$zelt" a "$work/a.zel" \
      "$(basename "$input")" >/dev/null
    t1=$(date +%s%N)
    read -r user sys mem <"$work/time"
    echo "$t $(((t1 - t0) / 1000)) $user $sys $mem" >>"$work/results"
  done
done
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
printf '  %7s %9s %9s %9s %10s %12s\n' threads seconds "CPU s" "peak MB" speed-up "CPU / 1 thr"
one_wall=$(awk '$1 == 1 {print $2 / 1e6}' "$work/results" | median)
one_cpu=$(awk '$1 == 1 {print $3 + $4}' "$work/results" | median)
for t in "$@"; do
  wall=$(awk -v t="$t" '$1 == t {print $2 / 1e6}' "$work/results" | median)
  cpu=$(awk -v t="$t" '$1 == t {print $3 + $4}' "$work/results" | median)
  mem=$(awk -v t="$t" '$1 == t {print $5 / 1024}' "$work/results" | median)
  printf '  %7s %9.3f %9.3f %9.1f %10.2f %12.2f\n' "$t" "$wall" "$cpu" "$mem" \
    "$(echo "$one_wall / $wall" | bc -l)" "$(echo "$cpu / $one_cpu" | bc -l)"
done
