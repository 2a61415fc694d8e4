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
mkdir "$work/T"
i=0
list=""
for f in $(find /usr/include -maxdepth 1 -name '*.h' -size +2k | sort); do
  i=$((i + 1))
  name=$(printf 'F%04d.H' $i)
  cp "$f" "$work/T/$name"
  list+="T\\$name"$'\r\n'
  [ "$(du -sb "$work/T" | cut -f1)" -gt 1000000 ] && break
done
printf '%s' "$list" > "$work/LIST.TXT"
bytes=$(cat "$work"/T/* | wc -c)
cp build-dos/LZPACK.EXE "$work/"
printf '[cpu]\ncore=normal\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n' \
  > "$work/dosbox.conf"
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
