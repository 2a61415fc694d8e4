#!/usr/bin/env bash
# The first look: builds the programs (showing the build's progress), packs a real directory
# tree (the project's own sources) into build/demo/sources.zel, lists it and tests it. The
# archive stays there to be listed, tested and extracted by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh programs
mkdir -p build/demo
rm -f build/demo/sources.zel
./build/zelt a build/demo/sources archive codecs packer select fs console sfx tests
./build/zelt l build/demo/sources
./build/zelt t build/demo/sources
cat <<'END'

The archive stays in build/demo/sources.zel. Try:
  build/zelt l build/demo/sources '*/*.h'            # the headers, at every depth
  build/zelt x build/demo/sources /tmp/zelt-demo/    # extract everything below /tmp/zelt-demo
END
