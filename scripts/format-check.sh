#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format says: lists every file that
# clang-format would change, with the changes, and fails when there is one. Nothing is changed;
# to lay a file out, run: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" 2>/dev/null; then
    clang-format "$file" | diff -u "$file" - || true
    status=1
  fi
done < <(git ls-files -z '*.cpp' '*.h')
exit "$status"
