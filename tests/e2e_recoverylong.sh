#!/usr/bin/env bash
# End to end under a real X server (Xvfb, no window manager): a long file
# (4 MB) is opened, a few words are typed into it once it is in, and 1.5 s
# later the editor is killed with SIGKILL. Its journal by then names the
# file and holds the edit, without a copy of the text. Started again, the
# editor offers the change back; Enter recovers it, and after a save the
# file holds exactly the old text with the typed words.
# Usage: e2e_recoverylong.sh PATH-TO-VARNEDIT
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
file="$work/long file.txt"
lines() { awk -v typed="$1" 'BEGIN { for (i = 0; i < 80000; i++) printf "%sline %d of a long file, long enough for its journal\n", (i == 5 ? typed : ""), i }'; }
lines '' > "$file"
lines 'typed here ' > "$work/expected"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
editor="$1"; file="$2"
log="$(dirname "$file")/editor.log"
recovery="$XDG_STATE_HOME/VarnEdit/recovery"
. "$E2E_DRIVE"

"$editor" "$file" >> "$log" 2>&1 &
pid=$!
wid="$(window 'long file.txt - 青岚编辑器')"
[ -n "$wid" ] || { kill "$pid"; fail "the editor's window did not appear"; }
# The whole file in.
sleep 3
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+Home Down Down Down Down Down
xdotool type --delay 20 'typed here '
sleep 1.5
journal="$(ls "$recovery"/*.journal 2>/dev/null | head -1)"
[ -n "$journal" ] || { kill -9 "$pid"; fail "no journal 1.5 s after the edit"; }
size=$(stat -c %s "$journal")
[ "$size" -lt 65536 ] || { kill -9 "$pid"; fail "the journal holds $size bytes: a copy of the text, not the edit"; }
kill -9 "$pid"
wait "$pid" 2>/dev/null

"$editor" >> "$log" 2>&1 &
pid=$!
box="$(window '提示')"
[ -n "$box" ] || { kill "$pid"; fail "no recovery question at the second start"; }
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
sleep 1
cmp -s "$file" "$(dirname "$file")/original" || { kill "$pid"; fail "the file was written before a save"; }
wid="$(window 'long file.txt')"
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+s
sleep 1
xdotool key --clearmodifiers ctrl+q
stopped "$pid" || { kill "$pid"; fail "the editor did not quit on Ctrl+Q"; }
wait "$pid"
DRIVE
chmod +x "$work/drive.sh"
cp "$file" "$work/original"

timeout 100 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$work/drive.sh" "$editor" "$file" \
  || fail "the session under Xvfb did not complete (editor output: $(cat "$work/editor.log" 2>/dev/null))"

cmp -s "$file" "$work/expected" || fail "the saved file is not the old text with the typed words: $(diff "$file" "$work/expected" | head -5)"
left="$(ls -A "$XDG_STATE_HOME/VarnEdit/recovery")"
[ -z "$left" ] || fail "left in the recovery folder after a normal quit: $left"
echo "PASS: a long file's edit recovered exactly after kill -9"
