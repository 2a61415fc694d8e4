#!/usr/bin/env bash
# The DOS packer ZELT.EXE in DOSBox against this build's packer on one thread (ZELT_THREADS=1):
# both pack the same tree of about 1 MB of /usr/include under 8.3 names at the default method,
# and the two archives must be the same bytes. The DOS time is the wall time of the DOSBox run
# less that of a DOSBox run of an empty batch (the emulator's start and end), both measured in
# every round; the POSIX time is the wall time of the whole `zelt a`. A figure to compare, not a
# goal: DOSBox runs at the speed its host gives it.
#
#   scripts/build.sh && scripts/build-dos.sh && bench/dos_speed.sh [rounds]   (5)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/dos_tree.sh
dos_tree "$work/T"
cp build-dos/ZELT.EXE "$work/"
dos_bench_conf "$work/dosbox.conf"

# Seconds of wall time of one DOSBox run of the batch $1.
dosbox_run() {
  printf '@echo off\r\n%s' "$1" > "$work/RUN.BAT"
  local start
  start=$(date +%s.%N)
  (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 dosbox -conf dosbox.conf \
    -c "mount c $work" -c c: -c "call RUN.BAT" -c exit >/dev/null 2>&1)
  echo "$(date +%s.%N) - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/dos.txt"
: > "$work/start.txt"
: > "$work/posix.txt"
for ((r = 0; r < rounds; ++r)); do
  rm -f "$work/A.ZEL" "$work/p.zel"
  empty=$(dosbox_run "")
  packed=$(dosbox_run $'ZELT a A.ZEL T > OUT.TXT\r\n')
  echo "$packed - $empty" | bc >> "$work/dos.txt"
  echo "$empty" >> "$work/start.txt"
  start=$(date +%s.%N)
  (cd "$work" && ZELT_THREADS=1 "$root/build/zelt" a p.zel T >/dev/null)
  echo "$(date +%s.%N) - $start" | bc >> "$work/posix.txt"
  cmp -s "$work/A.ZEL" "$work/p.zel" || { echo "the DOS archive differs from the POSIX one" >&2; exit 1; }
done
dos=$(median < "$work/dos.txt")
posix=$(median < "$work/posix.txt")
echo "tree: $dos_tree_files files, $dos_tree_bytes bytes, packed to $(stat -c %s "$work/A.ZEL") bytes (same bytes from both)"
awk -v d="$dos" -v p="$posix" -v b="$dos_tree_bytes" -v r="$rounds" 'BEGIN {
  printf "ZELT.EXE in DOSBox, default method: %.2f s, %.0f kB/s (median of %d; wall time less the emulator start)\n", d, b / d / 1000, r
  printf "POSIX zelt a, one thread:           %.3f s, %.0f kB/s\n", p, b / p / 1000 }'
echo "DOS rounds: $(tr '\n' ' ' < "$work/dos.txt")s; the emulator's start and end: $(median < "$work/start.txt") s"
