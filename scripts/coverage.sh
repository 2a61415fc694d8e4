#!/usr/bin/env bash
# Builds with coverage counting into build-coverage/, runs every test there and prints the share
# of lines run per source file of the programs, per folder and in all (lines run by any program or
# test count once). A report to read, not a gate. Needs gcov (with gcc) and python3.
#   scripts/coverage.sh [ctest arguments, e.g. -L e2e]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake -S . -B build-coverage -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="--coverage -DZELT_COVERAGE" \
  -DCMAKE_EXE_LINKER_FLAGS=--coverage >/dev/null
cmake --build build-coverage -j "$(nproc)"
find build-coverage -name '*.gcda' -delete
(cd build-coverage && ctest -j "$(nproc)" "$@" >ctest.log 2>&1) ||
  echo "some tests failed (build-coverage/ctest.log); the figures below are of this run" >&2
(cd build-coverage && find . -name '*.gcda' -print0 |
  xargs -0 -n 16 gcov --json-format --stdout 2>/dev/null) |
  python3 -c '
import json, sys, collections
root = sys.argv[1] + "/"
folders = ("archive", "codecs", "console", "fs", "packer", "restore", "select", "sfx")
lines = collections.defaultdict(dict)  # file -> line -> run at all
for text in sys.stdin:
    text = text.strip()
    if not text:
        continue
    for f in json.loads(text)["files"]:
        name = f["file"]
        if name.startswith(root):
            name = name[len(root):]
        if not name.startswith(tuple(d + "/" for d in folders)):
            continue
        for l in f["lines"]:
            seen = lines[name]
            seen[l["line_number"]] = seen.get(l["line_number"], False) or l["count"] > 0
def share(run, total):
    return "%5.1f %%" % (100.0 * run / total) if total else "    -  "
totals = collections.defaultdict(lambda: [0, 0])
for name in sorted(lines):
    run, total = sum(lines[name].values()), len(lines[name])
    print("%s  %5d of %5d  %s" % (share(run, total), run, total, name))
    for key in (name.split("/")[0], "all"):
        totals[key][0] += run
        totals[key][1] += total
print()
for key in list(folders) + ["all"]:
    run, total = totals[key]
    print("%s  %5d of %5d  %s" % (share(run, total), run, total, key))
' "$root"
