#!/usr/bin/env bash
# Installs a build into a scratch prefix below a DESTDIR, checks the installed file list and uses
# the programs from there.
# Usage: install_test.sh BUILD_DIR [--dos-packer FILE] [STUB...], FILE the DOS packer the build
# made (installed as lib/zelt/ZELT.EXE), each STUB a stub copy the build made besides its own
# (zeltwin: lib/zelt/zeltwin.sfx).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
dos_packer=
if [ "${1:-}" = --dos-packer ]; then
  dos_packer=$2
  shift 2
fi
expected=$(for stub in "$@"; do echo "lib/zelt/$stub.sfx"; done
  [ -z "$dos_packer" ] || echo lib/zelt/ZELT.EXE
  cat "$here/installed_files.txt")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /opt/zelt-test >/dev/null
prefix=$stage/opt/zelt-test
diff <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) <(sort <<<"$expected") ||
  { echo "FAIL: installed files differ from installed_files.txt" >&2; exit 1; }
# A Release build installs its programs stripped.
if grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  for program in zelt zeltsfx; do
    ! readelf -S "$prefix/bin/$program" | grep -q '\.symtab' ||
      { echo "FAIL: bin/$program is installed with its symbols" >&2; exit 1; }
  done
fi
# The DOS packer goes in as the DOS build made it: no strip or other step may touch it.
if [ -n "$dos_packer" ]; then
  cmp "$dos_packer" "$prefix/lib/zelt/ZELT.EXE" ||
    { echo "FAIL: lib/zelt/ZELT.EXE is not the DOS build's $dos_packer" >&2; exit 1; }
fi
"$here/use_installed.sh" "$prefix"

# A stub beside the packer comes before the installed one.
work=$stage/beside
mkdir -p "$work"
printf 'STUB' >"$prefix/bin/zeltsfx.sfx"
printf 'x' >"$work/f"
(cd "$work" && "$prefix/bin/zelt" a -szeltsfx s f >/dev/null)
[[ $(head -c 4 "$work/s.exe") == STUB ]] ||
  { echo "FAIL: the stub beside the packer was not taken first" >&2; exit 1; }
