#!/usr/bin/env bash
# Sets up and builds VarnEdit, then runs the whole test suite headless.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$repo/scripts/setup.sh"
cd "$repo/build"
ctest --output-on-failure -j"$(nproc)" "$@"
