#!/usr/bin/env bash
# End to end under a real X server (Xvfb, no window manager): the built
# editor is started with a file, text is typed with xdotool, saved with
# Ctrl+S, and the editor quit with Ctrl+Q. The file must hold the text, and
# the log line and the settings file must be in the test's own config folder.
# Usage: e2e_xvfb.sh PATH-TO-VARNEDIT
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
file="$work/notes file.txt"
printf 'first line\n' > "$file"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
editor="$1"; file="$2"
"$editor" "$file" > "$(dirname "$file")/editor.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  wid="$(xdotool search --name '青岚编辑器' 2>/dev/null | head -1)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "${wid:-}" ] || { echo "FAIL: the editor's window did not appear" >&2; kill "$pid"; exit 1; }
sleep 0.5
# No window manager gives the window the focus: xdotool does.
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 20 'typed by the test'
xdotool key --clearmodifiers ctrl+s
sleep 0.5
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the editor did not quit on Ctrl+Q" >&2
  kill "$pid"
  exit 1
fi
wait "$pid"
DRIVE
chmod +x "$work/drive.sh"

# xvfb-run needs xauth; -a finds a free display number.
timeout 60 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$work/drive.sh" "$editor" "$file" \
  || fail "the session under Xvfb did not complete (editor output: $(cat "$work/editor.log" 2>/dev/null))"

expected=$'first line\ntyped by the test'
[ "$(cat "$file")" = "$expected" ] || fail "the file holds: $(cat -A "$file")"
log="$XDG_CONFIG_HOME/Varn/VarnEdit_log.txt"
[ -s "$log" ] || fail "no log line in $log"
grep -q -- "$file" "$log" || fail "the log line does not name the file: $(cat "$log")"
[ -s "$XDG_CONFIG_HOME/Varn/VarnEdit.conf" ] || fail "no settings file in $XDG_CONFIG_HOME/Varn"
grep -q '^geometry=' "$XDG_CONFIG_HOME/Varn/VarnEdit.conf" || fail "the settings hold no geometry"
echo "PASS: typed, saved and quit under Xvfb"
