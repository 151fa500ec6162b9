#!/usr/bin/env bash
# End to end under a real X server: the editor is started with two files,
# each cursor is moved, and it is quit with Ctrl+Q; started again without
# arguments it has both files back with their cursors where they were.
# Then the other tab is made active and the editor is killed with kill -9:
# the next start has both tabs back, that one active.
# Usage: e2e_session.sh PATH-TO-VARNEDIT
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
first="$work/first file.txt"
second="$work/second.txt"
printf 'alpha\nbravo\ncharlie\ndelta\n' > "$first"
printf 'one\ntwo\nthree\nfour\nfive\n' > "$second"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
editor="$1"; shift

wait_window() {
  wid=""
  for _ in $(seq 1 100); do
    wid="$(xdotool search --name "$1" 2>/dev/null | head -1)"
    [ -n "$wid" ] && return 0
    sleep 0.1
  done
  return 1
}
# The tabs, by a click: left half the first, right half the second.
tab() {
  local x=200
  [ "$1" = 2 ] && x=600
  xdotool mousemove --window "$wid" "$x" 82 click 1
  sleep 0.3
}
quit() {
  xdotool key --clearmodifiers ctrl+q
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return 0; }
    sleep 0.1
  done
  kill "$pid"; return 1
}

# First run: the second file is active; its cursor goes to line 3, column 3,
# then the first file's to line 2, column 4, and the second is active again.
"$editor" "$@" >> "$WORK/editor.log" 2>&1 &
pid=$!
wait_window 'second.txt - 青岚编辑器' || { echo "FAIL: no window titled after second.txt" >&2; kill "$pid"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+g
sleep 0.5
xdotool type --delay 20 '3:3'
xdotool key --clearmodifiers Return
sleep 0.3
tab 1
wait_window 'first file.txt - 青岚编辑器' || { echo "FAIL: the first file's tab did not come up" >&2; kill "$pid"; exit 1; }
xdotool key --clearmodifiers Down Right Right Right
tab 2
quit || { echo "FAIL: the editor did not quit on Ctrl+Q" >&2; exit 1; }

# Second run, no arguments.
"$editor" >> "$WORK/editor.log" 2>&1 &
pid=$!
wait_window 'second.txt - 青岚编辑器' || { echo "FAIL: the session did not come back with second.txt active" >&2; kill "$pid"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$wid"
# Marks typed at the cursors show where they are.
xdotool type --delay 20 '#'
xdotool key --clearmodifiers ctrl+s
sleep 0.3
tab 1
xdotool type --delay 20 '@'
xdotool key --clearmodifiers ctrl+s
sleep 0.3
quit || { echo "FAIL: the editor did not quit the second time" >&2; exit 1; }

# Third run: the first file is active (the last quit left it so); the
# second is made active, and the editor is killed a while later.
"$editor" >> "$WORK/editor.log" 2>&1 &
pid=$!
wait_window 'first file.txt - 青岚编辑器' || { echo "FAIL: the third start did not have first file.txt active" >&2; kill "$pid"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$wid"
tab 2
wait_window 'second.txt - 青岚编辑器' || { echo "FAIL: the second file's tab did not come up" >&2; kill "$pid"; exit 1; }
sleep 2
kill -9 "$pid"
wait "$pid" 2>/dev/null

# Fourth run: both tabs are back, the second active, as the kill left them.
"$editor" >> "$WORK/editor.log" 2>&1 &
pid=$!
wait_window 'second.txt - 青岚编辑器' || { echo "FAIL: after kill -9 the session did not come back with second.txt active" >&2; kill "$pid"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$wid"
tab 1
wait_window 'first file.txt - 青岚编辑器' || { echo "FAIL: after kill -9 the first file's tab did not come back" >&2; kill "$pid"; exit 1; }
echo killed-session-back > "$WORK/killed"
quit || { echo "FAIL: the editor did not quit the fourth time" >&2; exit 1; }
DRIVE
chmod +x "$work/drive.sh"

WORK="$work" timeout 100 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$work/drive.sh" "$editor" "$first" "$second" \
  || fail "the session under Xvfb did not complete (editor output: $(cat "$work/editor.log" 2>/dev/null))"

[ "$(cat "$second")" = $'one\ntwo\nth#ree\nfour\nfive' ] || fail "the second file's cursor was not kept: $(cat -A "$second")"
[ "$(cat "$first")" = $'alpha\nbra@vo\ncharlie\ndelta' ] || fail "the first file's cursor was not kept: $(cat -A "$first")"
[ -f "$work/killed" ] || fail "the tabs did not come back after kill -9"
echo "PASS: both files came back with their cursors, after a quit and after kill -9"
