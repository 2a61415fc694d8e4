#!/usr/bin/env bash
# Uses installed programs as a user would, from directories other than the installation's: packs
# and lists a small tree, makes a self-extracting archive with -szeltsfx (the stub found in the
# installation's library directory, not beside the packer) and runs it in yet another directory,
# and makes one for Windows with -szeltwin where the Windows stub is installed.
# Usage: use_installed.sh PREFIX (the directory that holds bin/ and lib/zelt/).
set -euo pipefail
prefix=$1
# Taken before the test changes directory: $0 may be relative.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
zelt=$prefix/bin/zelt
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/docs/sub dir" "$work/archives" "$work/elsewhere"
printf 'pierwszy plik\n' > "$work/src/docs/a.txt"
head -c 70000 /dev/zero | tr '\0' 'z' > "$work/src/docs/sub dir/b.bin"
printf 'zażółć\n' > "$work/src/docs/gęślą.txt"

[ ! -e "$prefix/bin/zeltsfx.sfx" ] || fail "the stub copy is beside the packer; the test would not see the library lookup"

cd "$work/src"
out=$("$zelt" a -ml4 "$work/archives/tree" docs) || fail "pack: $out"
[[ $out == *"docs/sub dir/b.bin"* ]] || fail "pack output: $out"
out=$("$zelt" l "$work/archives/tree") || fail "list: $out"
[[ $out == *"3 pliki"* ]] || fail "list output: $out"

out=$("$zelt" a -szeltsfx "$work/archives/setup" docs) || fail "self-extracting pack: $out"
stub=$prefix/lib/zelt/zeltsfx.sfx
cmp -s -n "$(stat -c %s "$stub")" "$stub" "$work/archives/setup.exe" ||
  fail "setup.exe does not start with the installed stub"
[ -x "$work/archives/setup.exe" ] || fail "setup.exe is not executable"

for copy in zeltwin zeltdos; do
  stub=$prefix/lib/zelt/$copy.sfx
  [ -e "$stub" ] || continue
  out=$("$zelt" a -s$copy "$work/archives/$copy-setup" docs) || fail "-s$copy pack: $out"
  cmp -s -n "$(stat -c %s "$stub")" "$stub" "$work/archives/$copy-setup.exe" ||
    fail "$copy-setup.exe does not start with the installed stub $copy.sfx"
done

cd "$work/elsewhere"
out=$("$work/archives/setup.exe" x) || fail "self-extraction: $out"
diff -r "$work/src/docs" "$work/elsewhere/docs" >&2 || fail "self-extracted tree differs"

out=$("$zelt" --version) || fail "--version"
version=$(sed -n 's/^project(zelt VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[[ $out == *"wersja $version"* ]] || fail "--version output: $out"
echo "installed programs in $prefix: pack, list, -szeltsfx, -szeltwin, -szeltdos and self-extraction work"
