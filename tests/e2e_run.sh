#!/usr/bin/env bash
# End to end under a real X server: F5 on a new shell script (mode 0644) that
# asks for two numbers; "3 4" and Enter are typed as a user would, into
# whatever has the focus. The script must run (through sh), get the numbers,
# and the document and the file must stay as they were.
# Usage: e2e_run.sh PATH-TO-VARNEDIT
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
script="$work/new_script.sh"
printf 'printf "a b? "\nread a b\necho "sum $((a + b))" > result.txt\n' > "$script"
chmod 644 "$script"
cp "$script" "$work/original"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
editor="$1"; script="$2"
folder="$(dirname "$script")"
"$editor" "$script" > "$folder/editor.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  wid="$(xdotool search --name '青岚编辑器' 2>/dev/null | head -1)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "${wid:-}" ] || { echo "FAIL: the editor's window did not appear" >&2; kill "$pid"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers F5
sleep 1
xdotool type --delay 20 '3 4'
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do
  [ -s "$folder/result.txt" ] && break
  sleep 0.1
done
sleep 0.5
# Nothing changed in the document: Ctrl+Q quits without a question.
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the editor did not quit on Ctrl+Q (a changed document?)" >&2
  kill "$pid"
  exit 1
fi
wait "$pid"
DRIVE
chmod +x "$work/drive.sh"

timeout 60 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$work/drive.sh" "$editor" "$script" \
  || fail "the session under Xvfb did not complete (editor output: $(cat "$work/editor.log" 2>/dev/null))"

[ "$(cat "$work/result.txt" 2>/dev/null)" = "sum 7" ] || fail "the script got no input: $(cat "$work/result.txt" 2>&1)"
cmp -s "$script" "$work/original" || fail "the script changed: $(cat -A "$script")"
[ "$(stat -c %a "$script")" = 644 ] || fail "the script's mode changed: $(stat -c %a "$script")"
echo "PASS: a new script ran and took what was typed at its prompt"
