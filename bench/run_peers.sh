#!/usr/bin/env bash
# Makes the benchmark inputs in a temporary folder (C++ text from the
# system's libstdc++ headers: 4 MB and 20 MB; 20 MB of Python from the
# system's Python library; one 5 MB line; five copies of
# the 4 MB file at once), runs bench_open on them, and then the whole editor
# against Geany and FeatherPad under Xvfb, each started with the files as
# arguments and timed by settle.sh until its CPU settles, alternating
# A B A B.
# Usage: bench/run_peers.sh [pairs]   (from the top of the repository, after scripts/setup.sh)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pairs="${1:-3}"
settle="$repo/../shared/tools/settle.sh"
[ -x "$settle" ] || settle="$(command -v settle.sh || true)"
[ -n "$settle" ] || { echo "settle.sh not found (../shared/tools/settle.sh)" >&2; exit 1; }

. "$repo/scripts/packages.sh"
install_missing geany featherpad xvfb xdotool

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
headers=$(find /usr/include/c++ -type f \( -name '*.h' -o -name '*.tcc' \) | sort)
# The headers repeated as often as needed: a bounded loop, as head closing
# the pipe early would not end an endless one.
repeat() { for _ in $(seq 1 "$1"); do cat $headers; done 2>/dev/null; }
repeat 40 | head -c $((4 * 1024 * 1024)) > "$work/4mb.cpp" || true
repeat 40 | head -c $((20 * 1024 * 1024)) > "$work/20mb.cpp" || true
head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' 'x' > "$work/line.txt"
# 20 MB of Python from the system's Python library, whole files that are
# UTF-8 with Unix line ends (others would open read-only with a warning).
python3 - "$work/20mb.py" <<'PY'
import glob, sys
out = bytearray()
for name in sorted(glob.glob('/usr/lib/python3*/**/*.py', recursive=True)):
    data = open(name, 'rb').read()
    try:
        data.decode('utf-8')
    except UnicodeDecodeError:
        continue
    if b'\r' in data:
        continue
    out += data if data.endswith(b'\n') else data + b'\n'
    if len(out) >= 20 * 1024 * 1024:
        break
open(sys.argv[1], 'wb').write(out[:20 * 1024 * 1024].rsplit(b'\n', 1)[0] + b'\n')
PY

[ "${SKIP_IN_PROCESS:-}" ] || {
echo "== in-process (offscreen), medians of 3 (of 1 for the long line)"
for f in 4mb.cpp 20mb.cpp 20mb.py; do "$repo/build/bench/bench_open" "$work/$f" 3 2>/dev/null; done
"$repo/build/bench/bench_open" "$work/line.txt" 1 2>/dev/null
}

export XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
# One start of one program, settled; a script of its own, as xvfb-run goes
# through sh, which passes no exported shell functions.
cat > "$work/one.sh" <<ONE
#!/usr/bin/env bash
name="\$1"; shift
case "\$name" in
  varnedit) "$settle" "$repo/build/src/varnedit" "\$@" ;;
  geany) "$settle" geany -i -c "$work/geany-config" "\$@" ;;
  featherpad) "$settle" featherpad "\$@" ;;
esac
ONE
chmod +x "$work/one.sh"
echo "== whole program under Xvfb (settle.sh): name file settle_s cpu_s rss_mb"
# "five" is five copies of the 4 MB file opened at once.
for i in 1 2 3 4 5; do cp "$work/4mb.cpp" "$work/five$i.cpp"; done
for f in 4mb.cpp 20mb.cpp line.txt five; do
  files=("$work/$f")
  [ "$f" = five ] && files=("$work"/five?.cpp)
  for peer in geany featherpad; do
    for i in $(seq 1 "$pairs"); do
      for name in varnedit "$peer"; do
        echo "$name $f $(xvfb-run -a -s '-screen 0 1280x1024x24' "$work/one.sh" "$name" "${files[@]}")"
      done
    done
  done
done
