#!/usr/bin/env bash
# Builds the Debian package from build/, checks its file list and dependencies, and has lintian
# check it (no error, no warning). On CI (CI=true, as root), or with ZELT_PACKAGE_INSTALL=1, it
# then installs the package, uses the installed programs from other directories, and removes it
# again unless it was installed before. The package's maintainer is $ZELT_MAINTAINER, else the
# one build/ was configured with, else a test address.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${ZELT_MAINTAINER:-}" ]; then
  cmake -S . -B build -DZELT_MAINTAINER="$ZELT_MAINTAINER" >/dev/null
elif ! grep -q '^ZELT_MAINTAINER:STRING=.' build/CMakeCache.txt; then
  cmake -S . -B build -DZELT_MAINTAINER="Zelt test build <test@example.org>" >/dev/null
fi
rm -f build/zelt_*.deb
(cd build && cpack -G DEB >cpack.log 2>&1) || { cat build/cpack.log >&2; exit 1; }
deb=$(echo build/zelt_*.deb)

# The package carries the Windows and the DOS stub and the DOS packer beside the installation's
# usual files.
diff <(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | sed 's|^\./usr/||' | sort) \
  <(printf 'lib/zelt/zeltwin.sfx\nlib/zelt/zeltdos.sfx\nlib/zelt/ZELT.EXE\n' |
    sort - tests/install/installed_files.txt) ||
  { echo "FAIL: the package's files differ from tests/install/installed_files.txt" >&2; exit 1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/zelt/ZELT.EXE | cmp - build/dos-programs/ZELT.EXE ||
  { echo "FAIL: the package's ZELT.EXE is not the DOS build's" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  [[ $depends == *"$library "* ]] || { echo "FAIL: Depends lacks $library: $depends" >&2; exit 1; }
done
echo "package $deb: files and dependencies as expected ($depends)"
command -v lintian >/dev/null || { echo "FAIL: lintian is missing (scripts/deps.sh installs it)" >&2; exit 1; }
lintian_status=0
report=$(lintian --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
grep -v '^running with root privileges' <<<"$report" || true
[ "$lintian_status" -eq 0 ] || { echo "FAIL: lintian finds fault with $deb" >&2; exit 1; }
echo "package $deb: lintian reports no error and no warning"

if [[ ${CI:-} == true || ${ZELT_PACKAGE_INSTALL:-} == 1 ]]; then
  [ "$(id -u)" -eq 0 ] || { echo "FAIL: installing the package needs root" >&2; exit 1; }
  installed_before=false
  dpkg -s zelt >/dev/null 2>&1 && installed_before=true
  dpkg -i "$deb" >/dev/null
  status=0
  tests/install/use_installed.sh /usr || status=$?
  $installed_before || dpkg -r zelt >/dev/null
  exit $status
fi
