# Sourced by the end-to-end scripts (e2e_*.sh) with the editor's path as $1:
# checks the tools, and gives the test a folder of its own ($work, removed
# at the end) holding its configuration, home, runtime and state folders,
# so that it never touches the user's settings, log or recovery journals.
set -uo pipefail
editor="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
# What the drive scripts source (they run under xvfb-run, in a process of
# their own).
export E2E_DRIVE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/e2e_drive.sh"

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
[ -x "$editor" ] || fail "no editor at $editor"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME/Varn" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
