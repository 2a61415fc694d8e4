#!/usr/bin/env bash
# Uses installed programs as a user would, from directories other than the installation's: packs
# and lists a small tree, makes a self-extracting archive with -szeltsfx (the stub found in the
# installation's library directory, not beside the packer) and runs it in yet another directory,
# makes one with each other host's stub that is installed (-szeltwin, -szeltdos), and starts the
# DOS packer ZELT.EXE in DOSBox where it is installed.
# Usage: use_installed.sh PREFIX (the directory that holds bin/ and lib/zelt/).
set -euo pipefail
prefix=$1
# Taken before the test changes directory: $0 may be relative.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
zelt=$prefix/bin/zelt
version=$(sed -n 's/^project(zelt VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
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

# The DOS packer, where the installation holds it, is a DOS program that starts: in DOSBox,
# headless and under a time limit, it shows its usage, of this version, and ends with exit code 0.
dos_packer=$prefix/lib/zelt/ZELT.EXE
if [ -e "$dos_packer" ]; then
  [[ $(head -c 2 "$dos_packer") == MZ ]] || fail "lib/zelt/ZELT.EXE is not a DOS program"
  command -v dosbox >/dev/null || fail "dosbox is missing (scripts/deps.sh test installs it)"
  mkdir "$work/dos"
  cp "$dos_packer" "$work/dos/ZELT.EXE"
  printf '%s\r\n' '@echo off' 'ZELT > USAGE.TXT' 'if errorlevel 1 goto end' 'echo ok > OK.TXT' \
    ':end' 'echo done > DONE.TXT' >"$work/dos/RUN.BAT"
  printf '[cpu]\ncore=normal\ncycles=max\n[mixer]\nnosound=true\n[sblaster]\nsbtype=none\n' \
    >"$work/dosbox.conf"
  (cd "$work/dos" && HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
    dosbox -conf "$work/dosbox.conf" -c "mount c $work/dos" -c c: -c "call RUN.BAT" -c exit \
    >/dev/null 2>&1) || true
  [ -e "$work/dos/DONE.TXT" ] || fail "ZELT.EXE did not finish in DOSBox"
  [ -e "$work/dos/OK.TXT" ] || fail "ZELT.EXE ended with an exit code other than 0"
  grep -q 'ZELT komenda paczka\[\.zel\]' "$work/dos/USAGE.TXT" ||
    fail "ZELT.EXE did not show the packer's usage: $(cat "$work/dos/USAGE.TXT")"
  grep -q "wersja $version" "$work/dos/USAGE.TXT" ||
    fail "ZELT.EXE is not of version $version: $(cat "$work/dos/USAGE.TXT")"
fi

cd "$work/elsewhere"
out=$("$work/archives/setup.exe" x) || fail "self-extraction: $out"
diff -r "$work/src/docs" "$work/elsewhere/docs" >&2 || fail "self-extracted tree differs"

out=$("$zelt" --version) || fail "--version"
[[ $out == *"wersja $version"* ]] || fail "--version output: $out"
echo "installed programs in $prefix: pack, list, -szeltsfx, -szeltwin, -szeltdos, self-extraction and ZELT.EXE in DOSBox work"
