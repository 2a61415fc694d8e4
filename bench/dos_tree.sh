# Sourced by the DOS benchmarks. dos_tree DIR: copies headers of /usr/include into DIR under the
# 8.3 names F0001.H, F0002.H, ... until they hold about 1 MB; sets dos_tree_files and
# dos_tree_bytes.
dos_tree() {
  mkdir -p "$1"
  dos_tree_files=0
  local f
  for f in $(find /usr/include -maxdepth 1 -name '*.h' -size +2k | sort); do
    dos_tree_files=$((dos_tree_files + 1))
    cp "$f" "$1/$(printf 'F%04d.H' $dos_tree_files)"
    [ "$(du -sb "$1" | cut -f1)" -gt 1000000 ] && break
  done
  dos_tree_bytes=$(cat "$1"/* | wc -c)
}

# The DOSBox configuration of the benchmarks: the fastest emulation, no sound.
dos_bench_conf() {
  printf '[cpu]\ncore=normal\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n' > "$1"
}
