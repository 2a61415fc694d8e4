#!/usr/bin/env bash
# The LZ encoder with the window finder of the real-mode build, in DOSBox (LZPACK.EXE), against
# this build's packer on one thread, on the same tree: about 1 MB of /usr/include under 8.3
# names. A figure to compare, not a goal: DOSBox's speed depends on the machine it runs on.
#
#   scripts/build.sh && scripts/build-dos.sh && bench/dos_lz_bench.sh [levels...]   (0 4 7)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
(($#)) || set -- 0 4 7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/dos_tree.sh
dos_tree "$work/T"
i=$dos_tree_files
bytes=$dos_tree_bytes
list=""
for f in "$work"/T/*; do list+="T\\$(basename "$f")"$'\r\n'; done
printf '%s' "$list" > "$work/LIST.TXT"
cp build-dos/LZPACK.EXE "$work/"
dos_bench_conf "$work/dosbox.conf"
batch=""
for level in "$@"; do batch+="LZPACK $level LIST.TXT > OUT$level.TXT"$'\r\n'; done
printf '%s' "$batch" > "$work/RUN.BAT"
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1800 dosbox -conf dosbox.conf \
  -c "mount c $work" -c c: -c "call RUN.BAT" -c exit >/dev/null 2>&1)
echo "tree: $i files, $bytes bytes"
for level in "$@"; do
  read -r _ in _ out _ ticks < <(tr -d '\r' < "$work/OUT$level.TXT")
  start=$(date +%s.%N)
  (cd "$work" && ZELT_THREADS=1 "$root/build/zelt" a -ml$level "a$level.zel" T >/dev/null)
  posix=$(echo "$(date +%s.%N) - $start" | bc)
  awk -v l="$level" -v in_="$in" -v out="$out" -v t="$ticks" -v p="$posix" -v b="$bytes" 'BEGIN {
    s = t / 18.2
    printf "level %s: DOSBox %.1f s, %.0f kB/s (packed %d of %d); POSIX, one thread, whole a: %.3f s, %.0f kB/s\n",
      l, s, in_ / s / 1000, out, in_, p, b / p / 1000 }'
done
