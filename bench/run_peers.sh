#!/usr/bin/env bash
# Makes the benchmark inputs in a temporary folder (C++ text from the
# system's libstdc++ headers: 4 MB and 20 MB (100 MB when SETTLE_FILES
# asks for it); 20 MB of Python from
# the system's Python library; one 5 MB line of those headers with their
# line breaks and tabs turned into blanks, as minified code is; five copies
# of the 4 MB file at once), runs bench_open on them, and then the whole editor
# against Geany and FeatherPad under Xvfb, each started with the files as
# arguments and timed by bench/settle.sh until its CPU settles, alternating
# A B A B. Before that, the first screen of the 20 MB file and a key typed
# early, timed from outside by bench/screenwatch.c (below). SKIP_IN_PROCESS,
# SKIP_PAINT leave parts out; PAINT_ONLY stops after the first screens;
# FIND_SAVE_ONLY runs only the last section (find and save at 20 MB), and
# there VARNEDIT names another build of the editor to time (an older one,
# for runs alternating with it). REPLACE_ONLY runs only "全部替换" of every
# "typename" in the 20 MB file against Geany's "Replace All: In Document"
# (bench/replace_all.py), with VARNEDIT as there and BEFORE as in the
# settle rounds; ZOOM_ONLY only ten Ctrl+wheel steps at 20 MB
# (bench/zoom_step.py), the same way.
# Usage: bench/run_peers.sh [pairs]   (from the top of the repository, after scripts/setup.sh)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pairs="${1:-3}"
settle="$repo/bench/settle.sh"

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
# 100 MB only when asked for (SETTLE_FILES="100mb.cpp"): the editor asks
# before it opens a file over 64 MB, so its settle is the question's.
case "${SETTLE_FILES:-}" in *100mb*) repeat 200 | head -c $((100 * 1024 * 1024)) > "$work/100mb.cpp" || true ;; esac
# The long line: real code, not one letter repeated (which no editor
# colours, and which shapes far more cheaply than code).
repeat 40 | tr '\n\t' '  ' | head -c $((5 * 1024 * 1024)) > "$work/line.cpp" || true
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

[ -z "${FIND_SAVE_ONLY:-}${REPLACE_ONLY:-}${ZOOM_ONLY:-}" ] || SKIP_IN_PROCESS=1 SKIP_PAINT=1
[ "${SKIP_IN_PROCESS:-}" ] || {
echo "== in-process (offscreen), medians of 3 (of 1 for the long line)"
for f in 4mb.cpp 20mb.cpp 20mb.py; do "$repo/build/bench/bench_open" "$work/$f" 3 2>/dev/null; done
"$repo/build/bench/bench_open" "$work/line.cpp" 1 2>/dev/null
}

# The first screen and a key typed early, seen from outside: each program is
# started on an Xvfb of its own with openbox (every window maximised, so
# that the three text areas cover the same rectangle), by screenwatch
# (bench/screenwatch.c, built here), which polls the screen from the exec on
# until text is painted in that rectangle, sends Return 0.5 s after the
# launch (or at that first paint, if later: the peers map no window before
# it) and waits for the window to paint it. Each run with fresh user folders
# (a killed editor leaves a recovery journal). Rounds alternate
# VarnEdit, Geany, FeatherPad; the summary gives medians.
paint_rounds() {
  install_missing gcc libx11-dev libxtst-dev openbox
  cc -O2 -o "$work/screenwatch" "$repo/bench/screenwatch.c" -lX11 -lXtst
  sed 's|</applications>|<application class="*"><maximized>yes</maximized><focus>yes</focus></application>&|' \
    /etc/xdg/openbox/rc.xml > "$work/openbox.xml"
  Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
  local xvfb=$! openbox_pid name f i line
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox --config-file "$work/openbox.xml" >/dev/null 2>&1 &
  openbox_pid=$!
  trap 'kill "$openbox_pid" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  sleep 1
  echo "== first screen and a key typed at 0.5 s (screenwatch, $DISPLAY): name file first_paint_ms key_ms key_paint_ms key_latency_ms"
  for f in 20mb.cpp; do
    for i in $(seq 1 "$pairs"); do
      for name in varnedit geany featherpad; do
        rm -rf "$work/paint" && mkdir -p "$work/paint/home" "$work/paint/config"
        local cmd=("$repo/build/src/varnedit")
        [ "$name" = geany ] && cmd=(geany -i -c "$work/paint/geany")
        [ "$name" = featherpad ] && cmd=(featherpad)
        line=$(HOME="$work/paint/home" XDG_CONFIG_HOME="$work/paint/config" XDG_STATE_HOME="$work/paint/state" \
          "$work/screenwatch" -r 300,200,600,300 -k 500 -- "${cmd[@]}" "$work/$f")
        echo "$name $f $line" | tee -a "$work/paint.log"
        sleep 0.5
      done
    done
    paint_summary "$f" first_paint_ms "first screen painted, ms from launch"
    paint_summary "$f" key_latency_ms "key typed at 0.5 s (or at the first paint) until painted, ms"
    paint_summary "$f" key_paint_ms "that key painted, ms from launch"
  done
  kill "$openbox_pid" "$xvfb"
  wait "$openbox_pid" "$xvfb" 2>/dev/null || true
  trap 'rm -rf "$work"' EXIT
  unset DISPLAY
}
# paint_summary FILE FIELD TEXT: the medians of FIELD per program, with each
# one's ratio to Geany's.
paint_summary() {
  local name med geany
  declare -A m
  for name in varnedit geany featherpad; do
    m[$name]=$(awk -v n="$name" -v f="$2" -v file="$1" '$1 == n && $2 == file {
        for (i = 3; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == f && kv[2] >= 0) print kv[2] } }' "$work/paint.log" \
      | sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2); else print -1 }')
  done
  geany=${m[geany]}
  printf '%s %s:' "$1" "$3"
  for name in varnedit geany featherpad; do
    printf ' %s %s (%s x Geany)' "$name" "${m[$name]}" \
      "$(awk -v a="${m[$name]}" -v b="$geany" 'BEGIN { if (a >= 0 && b > 0) printf "%.2f", a / b; else print "-" }')"
  done
  echo
}
[ "${SKIP_PAINT:-}" ] || paint_rounds
[ -z "${PAINT_ONLY:-}" ] || exit 0

export XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
# One start of one program, settled; a script of its own, as xvfb-run goes
# through sh, which passes no exported shell functions.
# Every run with fresh folders of its own: HOME, XDG_CONFIG_HOME and
# XDG_STATE_HOME, and Geany's configuration folder (-c); a peer that kept
# its settings, session or sockets from the run before would start otherwise.
cat > "$work/one.sh" <<ONE
#!/usr/bin/env bash
name="\$1"; shift
run="\$(mktemp -d "$work/run.XXXXXX")"
mkdir -p "\$run/home" "\$run/config" "\$run/state"
export HOME="\$run/home" XDG_CONFIG_HOME="\$run/config" XDG_STATE_HOME="\$run/state"
case "\$name" in
  varnedit) "$settle" "$repo/build/src/varnedit" "\$@" ;;
  before) "$settle" "${BEFORE:-}" "\$@" ;;
  geany) "$settle" geany -i -c "\$run/geany" "\$@" ;;
  featherpad) "$settle" featherpad "\$@" ;;
  bare) "$settle" "$repo/build/bench/bench_bare_editor" "\$@" ;;
esac
rm -rf "\$run"
ONE
chmod +x "$work/one.sh"
if [ -z "${FIND_SAVE_ONLY:-}${REPLACE_ONLY:-}${ZOOM_ONLY:-}" ]; then
echo "== whole program under Xvfb (settle.sh): name file settle_s cpu_s rss_mb"
# "five" is five copies of the 4 MB file opened at once.
for i in 1 2 3 4 5; do cp "$work/4mb.cpp" "$work/five$i.cpp"; done
for f in ${SETTLE_FILES:-4mb.cpp 20mb.cpp line.cpp five}; do
  files=("$work/$f")
  [ "$f" = five ] && files=("$work"/five?.cpp)
  for peer in geany featherpad; do
    for i in $(seq 1 "$pairs"); do
      # A bare QPlainTextEdit with the same file: Qt's own floor for a start.
      names=(varnedit "$peer")
      [ -z "${BEFORE:-}" ] || names=(before varnedit "$peer")
      [ "$peer" = geany ] && [ "$f" != line.cpp ] && [ "$f" != five ] && names+=(bare)
      for name in "${names[@]}"; do
        echo "$name $f $(xvfb-run -a -s '-screen 0 1280x1024x24' "$work/one.sh" "$name" "${files[@]}")" | tee -a "$work/settle.log"
      done
    done
  done
done
# settle_summary FIELD TEXT: the medians of FIELD per file and program, with
# each one's ratio to Geany's.
settle_summary() {
  echo "== $2: medians (ratio to Geany)"
  awk -v field="$1" '{ for (i = 3; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == field && kv[2] != "") print $2, $1, kv[2] } }' \
      "$work/settle.log" | sort -k1,1 -k2,2 -k3,3g | awk '
    { key = $1 " " $2; v[key, ++n[key]] = $3; files[$1] = 1; names[$2] = 1 }
    END {
      for (k in n) { c = n[k]; med[k] = c % 2 ? v[k, (c + 1) / 2] : (v[k, c / 2] + v[k, c / 2 + 1]) / 2 }
      for (f in files) {
        line = f ":"
        g = med[f " geany"]
        for (name in names) if ((f " " name) in med)
          line = line sprintf(" %s %.2f%s", name, med[f " " name], g > 0 ? sprintf(" (%.2f)", med[f " " name] / g) : "")
        print line
      }
    }' | sort
}
settle_summary settle_s "settle, s"
settle_summary cpu_s "CPU until settled, s"
settle_summary rss_mb "peak RSS, MB"
fi

# The whole program against Geany (and, with BEFORE, the build before)
# under Xvfb, driven by xdotool from a script in bench/, PAIRS rounds
# alternating, each run with fresh folders (Geany with a fresh -c folder)
# and, when SOURCE is given, on a fresh copy of it in FILE:
#   drive_peers PAIRS SOURCE FILE DRIVER ARGS...
# runs DRIVER ARGS... EDITOR-COMMAND, with @EDITOR@ in ARGS the editor's
# name (varnedit for both builds of this editor, or geany).
drive_peers() {
  local pairs="$1" source="$2" file="$3" driver="$4" i name a
  shift 4
  local args=("$@") names=(varnedit geany) cmd given
  [ -z "${BEFORE:-}" ] || names=(before varnedit geany)
  for i in $(seq 1 "$pairs"); do
    for name in "${names[@]}"; do
      [ -z "$source" ] || cp "$source" "$file"
      rm -rf "$work/geany-driven-config" "$work/fresh"
      mkdir -p "$work/fresh/home" "$work/fresh/config" "$work/fresh/state"
      case "$name" in
        varnedit) cmd=("${VARNEDIT:-$repo/build/src/varnedit}" "$file") ;;
        before) cmd=("$BEFORE" "$file") ;;
        geany) cmd=(geany -i -c "$work/geany-driven-config" "$file") ;;
      esac
      given=()
      for a in "${args[@]}"; do given+=("${a//@EDITOR@/${name/before/varnedit}}"); done
      echo "$name $(HOME="$work/fresh/home" XDG_CONFIG_HOME="$work/fresh/config" XDG_STATE_HOME="$work/fresh/state" \
        xvfb-run -a -s '-screen 0 1280x1024x24' python3 "$repo/bench/$driver" "${given[@]}" "${cmd[@]}")"
    done
  done
}

# Find and save at 20 MB (bench/find_save.py): after the start settled, one
# character typed and Ctrl+S until the file on disk is the new one
# (save_s), then Ctrl+F, a word found only on the last line typed and Enter
# until the CPU settles (find_s; from Enter on: find_after_enter_s).
find_and_save() {
  printf '\nint varnLastLine = 0;\n' | cat "$work/20mb.cpp" - > "$work/find20.cpp"
  echo "== find and save at 20 MB under Xvfb (xdotool): name save_s find_s find_after_enter_s"
  drive_peers "$1" "$work/find20.cpp" "$work/edit20.cpp" find_save.py "$work/edit20.cpp" varnLastLine
}
# Replace all of "typename" by "TYPENAME" (case sensitive) in the 20 MB
# file (bench/replace_all.py); both editors' saved files are counted.
replace_all() {
  echo "== replace all at 20 MB under Xvfb (xdotool): name replace_s replace_cpu_s replaced left"
  drive_peers "$1" "$work/20mb.cpp" "$work/replace20.cpp" replace_all.py @EDITOR@ "$work/replace20.cpp" \
    typename TYPENAME
}
# Ten Ctrl+wheel steps in on the 20 MB file, each until the CPU is quiet
# for 0.3 s (bench/zoom_step.py).
zoom_steps() {
  echo "== zoom at 20 MB under Xvfb (xdotool): name first_step_s median_step_s slowest_step_s mean_step_cpu_s first_step_cpu_s"
  drive_peers "$1" "" "$work/20mb.cpp" zoom_step.py "$work/20mb.cpp" 10
}
install_missing openbox
[ "${REPLACE_ONLY:-}${ZOOM_ONLY:-}" ] || find_and_save "$pairs"
[ "${FIND_SAVE_ONLY:-}${ZOOM_ONLY:-}" ] || replace_all "$pairs"
[ "${FIND_SAVE_ONLY:-}${REPLACE_ONLY:-}" ] || zoom_steps "$pairs"
