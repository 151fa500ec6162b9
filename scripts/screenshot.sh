#!/usr/bin/env bash
# Takes docs/screenshot.png anew: the editor under Xvfb with a highlighted
# C++ file, run with F5, its compile error linked in the output pane.
# Needs the build (scripts/setup.sh) and ImageMagick's import, installed
# here when missing.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
editor="$repo/build/src/varnedit"
[ -x "$editor" ] || "$repo/scripts/setup.sh"
. "$repo/scripts/packages.sh"
install_missing imagemagick

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
cat > "$work/demo.cpp" <<'CPP'
#include <cstdio>
#include <vector>

// Sums the numbers and prints the total.
int main()
{
    std::vector<int> numbers = {1, 2, 3};
    int total = 0;
    for (int n : numbers)
        total += n;
    std::printf("total: %d\n", totl);
    return 0;
}
CPP

cat > "$work/shoot.sh" <<'SHOOT'
#!/usr/bin/env bash
set -eu
"$1" "$2" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  wid="$(xdotool search --name '青岚编辑器' 2>/dev/null | head -1)" && [ -n "$wid" ] && break
  sleep 0.1
done
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key F5
sleep 4
import -window "$wid" "$3"
kill "$pid"
SHOOT
chmod +x "$work/shoot.sh"
xvfb-run -a -s '-screen 0 1024x768x24' "$work/shoot.sh" "$editor" "$work/demo.cpp" "$repo/docs/screenshot.png"
echo "wrote $repo/docs/screenshot.png"
