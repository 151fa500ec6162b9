#!/usr/bin/env bash
# Sets up and builds VarnEdit, then starts it with the files given.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$repo/scripts/setup.sh" >&2

editor="$repo/build/src/varnedit"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): starting the editor under xvfb-run, where it cannot be seen." >&2
  exec xvfb-run -a "$editor" "$@"
fi
exec "$editor" "$@"
