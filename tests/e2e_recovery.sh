#!/usr/bin/env bash
# End to end under a real X server (Xvfb, no window manager): text is typed
# into a saved file and into an untitled document, and 1.5 s later the
# editor is killed with SIGKILL. Started again, it offers the unsaved
# changes back; Enter recovers them, and the user's file is still as it was
# until it is saved. Both documents are then saved, and both files must
# hold exactly the typed texts; after a normal quit no journal is left.
# Usage: e2e_recovery.sh PATH-TO-VARNEDIT
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
file="$work/saved file.txt"
printf 'first line\n' > "$file"
untitled="$work/was untitled.txt"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
editor="$1"; file="$2"; untitled="$3"
log="$(dirname "$file")/editor.log"
recovery="$XDG_STATE_HOME/VarnEdit/recovery"
. "$E2E_DRIVE"

"$editor" "$file" >> "$log" 2>&1 &
pid=$!
wid="$(window '青岚编辑器')"
[ -n "$wid" ] || { kill "$pid"; fail "the editor's window did not appear"; }
sleep 0.5
# No window manager gives the window the focus: xdotool does.
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 20 'typed into the file'
xdotool key --clearmodifiers ctrl+n
sleep 0.3
xdotool type --delay 20 'typed into an untitled one'
sleep 1.5
kill -9 "$pid"
wait "$pid" 2>/dev/null
journals=$(ls "$recovery"/*.journal 2>/dev/null | wc -l)
[ "$journals" -eq 2 ] || fail "$journals journals after the kill, not 2: $(ls -la "$recovery" 2>&1)"

"$editor" >> "$log" 2>&1 &
pid=$!
box="$(window '提示')"
[ -n "$box" ] || { kill "$pid"; fail "no recovery question at the second start"; }
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
sleep 1
[ "$(cat "$file")" = 'first line' ] || { kill "$pid"; fail "the file was written before a save: $(cat -A "$file")"; }
wid="$(window '青岚编辑器')"
xdotool windowfocus --sync "$wid"
# The untitled document was recovered last, so it is the active one.
xdotool key --clearmodifiers ctrl+s
dialog="$(window '保存文本')"
[ -n "$dialog" ] || { kill "$pid"; fail "no save dialog for the recovered untitled document"; }
xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$untitled"
xdotool key --clearmodifiers Return
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+w
sleep 0.3
xdotool key --clearmodifiers ctrl+s
sleep 0.5
xdotool key --clearmodifiers ctrl+q
stopped "$pid" || { kill "$pid"; fail "the editor did not quit on Ctrl+Q"; }
wait "$pid"
DRIVE
chmod +x "$work/drive.sh"

# xvfb-run needs xauth; -a finds a free display number.
timeout 80 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$work/drive.sh" "$editor" "$file" "$untitled" \
  || fail "the session under Xvfb did not complete (editor output: $(cat "$work/editor.log" 2>/dev/null))"

[ "$(cat "$file")" = $'first line\ntyped into the file' ] || fail "the file holds: $(cat -A "$file")"
[ -f "$untitled" ] || fail "the recovered untitled document was not saved"
[ "$(cat "$untitled")" = 'typed into an untitled one' ] || fail "the untitled document holds: $(cat -A "$untitled")"
left="$(ls -A "$XDG_STATE_HOME/VarnEdit/recovery")"
[ -z "$left" ] || fail "left in the recovery folder after a normal quit: $left"
echo "PASS: both texts recovered after kill -9"
