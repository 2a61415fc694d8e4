#!/usr/bin/env bash
# Packs and extracts three inputs with zelt and, side by side in the same run, with tar, tar piped
# into zstd, zip and unzip; several rounds with the programs interleaved, so that load from
# elsewhere on the machine falls on all of them alike.
#
#   bench/tree_bench.sh [-r ROUNDS] [-c CPUS] [tree] [small] [big]   (default: 5 rounds, all three)
#
# tree: ~150 MB of real files; small: 100 000 small files; big: one 1 GiB file (bench/
# make_corpus.sh --trees builds them once into $ZELT_BENCH_DATA, default build-bench/data).
# Every figure is wall time with the page cache warm (a sync before each run, outside the
# timing). Printed per input: the median seconds and median peak memory of every command with
# the size it wrote, the zelt/other ratio of every round and its median, and then, from one
# traced run each, the system calls per file of zelt and tar (strace -c -f).
# Runs build/zelt (a Release build), or the program that $ZELT names, so that two builds can be
# compared; installs strace, zstd, zip, unzip and time when they are missing. With -c every timed
# command runs pinned to those CPUs (taskset -c, e.g. -c 0,1 for two cores); each program then
# uses as many threads as it has CPUs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
zelt=${ZELT:-$root/build/zelt}
data=${ZELT_BENCH_DATA:-$root/build-bench/data}
rounds=5
pin=()
while [ "${1:-}" = -r ] || [ "${1:-}" = -c ]; do
  case $1 in
    -r) rounds=$2 ;;
    -c) pin=(taskset -c "$2") ;;
  esac
  shift 2
done
(($#)) || set -- tree small big
[ -x "$zelt" ] || { echo "no $zelt: run scripts/build.sh first" >&2; exit 1; }

missing=()
for p in strace zstd zip unzip time; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi

bench/make_corpus.sh --trees "$data" "$@"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelt-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "$(nproc) cores${pin[*]:+, pinned: ${pin[*]}}, load $(cut -d' ' -f1-3 /proc/loadavg), $zelt, ${ZELT_THREADS:+ZELT_THREADS=$ZELT_THREADS, }$rounds rounds"

# timed LABEL OUTPUT COMMAND...: runs the command in the current directory; appends
# "round label microseconds peak-kB output-bytes" to the results of the current input.
timed() {
  local label=$1 out=$2 t0 t1 bytes=-
  shift 2
  sync
  t0=$(date +%s%N)
  if ! "${pin[@]}" /usr/bin/time -f %M -o "$work/mem" "$@" >/dev/null 2>"$work/err"; then
    echo "failed: $label" >&2
    cat "$work/err" >&2
    exit 1
  fi
  t1=$(date +%s%N)
  [ "$out" != - ] && bytes=$(du -sb "$out" | cut -f1)
  echo "$round;$label;$(((t1 - t0) / 1000));$(tail -n1 "$work/mem");$bytes" >>"$work/results"
}

fresh() { rm -rf "$1" && mkdir "$1"; }

pack_round() {  # input name (relative to $data)
  local in=$1
  cd "$data"
  rm -f "$work"/a.* "$work"/s.*
  timed "zelt a" "$work/a.zel" "$zelt" a "$work/a.zel" "$in"
  if [ "$in" = tree ]; then
    timed "zelt a, unchanged" "$work/a.zel" "$zelt" a "$work/a.zel" "$in"
  fi
  timed "zelt a -m0" "$work/s.zel" "$zelt" a -m0 "$work/s.zel" "$in"
  timed "tar cf" "$work/a.tar" tar cf "$work/a.tar" "$in"
  timed "tar cf | zstd -1 -T0" "$work/a.tar.zst" \
    bash -c "tar cf - '$in' | zstd -q -1 -T0 -o '$work/a.tar.zst'"
  if [ "$in" = big.bin ]; then
    timed "zstd -1 -T0" "$work/a.zst" zstd -q -1 -T0 "$in" -o "$work/a.zst"
  fi
  timed "zip -1" "$work/a.zip" zip -q -1 -r "$work/a.zip" "$in"
}

extract_round() {
  local what
  for what in "zelt x:$zelt x $work/a.zel" "zelt x, stored:$zelt x $work/s.zel" \
    "tar xf:tar xf $work/a.tar" "unzip:unzip -q $work/a.zip"; do
    fresh "$work/out"
    cd "$work/out"
    # shellcheck disable=SC2086  # the command is split into its words on purpose
    timed "${what%%:*}" - ${what#*:}
  done
  cd "$work"
}

edit_round() {  # the 100 000-entry archive: its first entry deleted by copying and in place
  local first
  first=$(python3 -c "d=open('$work/a.zel','rb').read(); print(d[6:6+d[5]].decode('cp852').replace(chr(92),'/'))")
  cd "$work"
  cp a.zel d.zel && timed "zelt d" d.zel "$zelt" d d.zel "$first"
  cp a.zel n.zel && timed "zelt d -n" n.zel "$zelt" d -n n.zel "$first"
  cmp -s d.zel n.zel || { echo "d and d -n differ" >&2; exit 1; }
}

# median of the numbers on standard input
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

summary() {
  local label
  printf '  %-24s %9s %10s %14s\n' command seconds "peak MB" "bytes written"
  cut -d';' -f2 "$work/results" | awk '!seen[$0]++' | while read -r label; do
    printf '  %-24s %9.3f %10.1f %14s\n' "$label" \
      "$(awk -F';' -v l="$label" '$2 == l {print $3 / 1e6}' "$work/results" | median)" \
      "$(awk -F';' -v l="$label" '$2 == l {print $4 / 1024}' "$work/results" | median)" \
      "$(awk -F';' -v l="$label" '$2 == l {b = $5} END {print b}' "$work/results")"
  done
  local pair a b
  for pair in "zelt a:tar cf" "zelt a:tar cf | zstd -1 -T0" "zelt a:zstd -1 -T0" "zelt a:zip -1" \
    "zelt a -m0:tar cf" "zelt x:tar xf" "zelt x:unzip" "zelt x, stored:tar xf" "zelt d -n:zelt d"; do
    a=${pair%%:*} b=${pair#*:}
    grep -q ";$b;" "$work/results" || continue
    awk -F';' -v a="$a" -v b="$b" '$2 == a {ta[$1] = $3} $2 == b {tb[$1] = $3}
      END {for (r in ta) if (r in tb) print r, ta[r] / tb[r]}' "$work/results" | sort -n >"$work/ratios"
    printf '  %-40s median %5.2f  rounds: %s\n' "$a / $b" "$(cut -d' ' -f2 "$work/ratios" | median)" \
      "$(awk '{printf "%.2f ", $2}' "$work/ratios")"
  done
}

# traced LABEL FILES COMMAND...: system calls of the command and its threads, per file.
traced() {
  local label=$1 files=$2
  shift 2
  strace -c -f -o "$work/trace" "$@" >/dev/null 2>&1
  awk -v l="$label" -v n="$files" '$NF == "total" {total = $4}
    $1 ~ /^[0-9.]+$/ && $NF != "total" {calls[$NF] = $4}
    END {printf "  %-10s %7.2f per file:", l, total / n
         for (s in calls) if (calls[s] / n >= 0.1) printf " %s %.2f", s, calls[s] / n
         printf "\n"}' "$work/trace"
}

syscalls() {  # input name
  local in=$1 files
  files=$(find "$data/$in" -type f | wc -l)
  echo "  system calls ($files files, $(find "$data/$in" -type d | wc -l) directories):"
  cd "$data"
  rm -f "$work/t.zel" "$work/t.tar"
  traced "zelt a" "$files" "$zelt" a "$work/t.zel" "$in"
  traced "tar cf" "$files" tar cf "$work/t.tar" "$in"
  fresh "$work/out" && cd "$work/out"
  traced "zelt x" "$files" "$zelt" x "$work/t.zel"
  fresh "$work/out" && cd "$work/out"
  traced "tar xf" "$files" tar xf "$work/t.tar"
  cd "$work"
}

for set in "$@"; do
  case $set in
    tree) in=tree ;;
    small) in=small ;;
    big) in=big.bin ;;
  esac
  : >"$work/results"
  echo
  echo "$set: $(du -sb "$data/$in" | cut -f1) bytes in $(find "$data/$in" -type f | wc -l) files"
  for ((round = 1; round <= rounds; round++)); do
    pack_round "$in"
    extract_round
    if ((round == 1)); then
      diff -r "$data/$in" "$work/out/$in" >/dev/null || { echo "unzip's tree differs" >&2; exit 1; }
      fresh "$work/out" && (cd "$work/out" && "$zelt" x "$work/a.zel" >/dev/null)
      diff -r "$data/$in" "$work/out/$in" >/dev/null || { echo "zelt's tree differs" >&2; exit 1; }
    fi
    [ "$set" = small ] && edit_round
    rm -rf "$work/out"
  done
  summary
  [ "$set" = big ] || syscalls "$in"
  rm -f "$work"/*.zel "$work"/*.tar "$work"/*.zst "$work"/*.zip
done
