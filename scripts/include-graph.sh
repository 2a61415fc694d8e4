#!/usr/bin/env bash
# The include graph of the sources: for each folder the folders it includes, then every loop
# between modules. A module is a file's header and source with its host parts (x.h, x.cpp,
# x_host.h, x_posix.cpp, x_windows.cpp, x_dos.cpp). Exits with 1 when a loop is found.
set -euo pipefail
cd "$(dirname "$0")/.."
folders="codecs fs console archive restore select packer sfx"

for d in $folders; do
  echo "$d -> $(grep -ho '#include "[a-z_]*/' $d/*.cpp $d/*.h | cut -d'"' -f2 | tr -d / |
    sort -u | grep -vx "$d" | tr '\n' ' ')"
done

module() { sed -E 's/\.(cpp|h)$//; s/_(posix|windows|dos|host)$//'; }
edges=$(for d in $folders; do
  for f in $d/*.cpp $d/*.h; do
    from=$(echo "$f" | module)
    grep -o '^#include "[a-z_]*/[a-z_0-9]*\.h"' "$f" | cut -d'"' -f2 | module |
      while read -r to; do [ "$to" != "$from" ] && echo "$from $to"; done
  done
done | sort -u)
# tsort names the modules of each loop it has to break on its error stream.
loops=$(echo "$edges" | tsort 2>&1 >/dev/null | grep -v 'input contains a loop' | sed 's/^tsort: //' || true)
if [ -n "$loops" ]; then
  echo "loops through:"
  echo "$loops" | sed 's/^/  /'
  exit 1
fi
echo "no loop between modules"
