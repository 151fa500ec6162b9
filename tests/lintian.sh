#!/usr/bin/env bash
# lintian.sh BUILD_DIR: makes the Debian package of the build in BUILD_DIR
# (cpack -G DEB, into a temporary folder) and checks it with lintian; any
# error or warning fails.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
debs=("$out"/varnedit_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no package"; cat "$out/cpack.log"; exit 1; }
lintian --fail-on error,warning "${debs[@]}"
echo "lintian: no errors or warnings on $(basename "${debs[0]}")"
