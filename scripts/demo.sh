#!/usr/bin/env bash
# The main job: packs a real directory (the project's own sources) and lists the archive.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
./build/zelt a "$out/sources" archive codecs packer select fs console sfx tests
./build/zelt l "$out/sources"
