#!/usr/bin/env bash
# End to end under a real X server with a window manager: a generated log of
# 80 MB opens in the large-file view, Ctrl+End, typing at the end and at the
# start, Ctrl+S; the bytes on disk are the log with the two edits.
# Usage: e2e_large.sh PATH-TO-VARNEDIT
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
log="$work/big.log"
python3 - "$log" <<'PY'
import sys
line = "2026-12-31 23:59:59 INFO worker-%02d request %09d handled in 12 ms, status 200\n"
with open(sys.argv[1], "w") as f:
    f.write("".join(line % (i % 97, i) for i in range(1000000)))
PY
cp "$log" "$work/original.log"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
. "$E2E_DRIVE"
editor="$1"; log="$2"
command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
"$editor" "$log" >> "$WORK/editor.log" 2>&1 &
pid=$!
wid="$(window 'big.log - 青岚编辑器')"
[ -n "$wid" ] || { kill "$pid"; fail "no window titled after big.log"; }
sleep 0.5
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 30 'TAIL'
xdotool key --clearmodifiers ctrl+Home
xdotool type --delay 30 'HEAD'
xdotool key --clearmodifiers Page_Down Page_Down Page_Up Page_Up
sleep 0.3
xdotool key --clearmodifiers ctrl+s
[ -n "$(window 'big.log - 青岚编辑器')" ] || fail "the modified mark stayed after the save"
sleep 1
xdotool key --clearmodifiers ctrl+q
stopped "$pid" || { kill "$pid"; fail "the editor did not quit"; }
DRIVE
chmod +x "$work/drive.sh"

WORK="$work" timeout 100 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$work/drive.sh" "$editor" "$log" \
  || fail "the large file under Xvfb did not complete (editor output: $(cat "$work/editor.log" 2>/dev/null))"

{ printf 'HEAD'; cat "$work/original.log"; printf 'TAIL'; } | cmp -s - "$log" \
  || fail "the saved bytes differ from the log with the two edits ($(stat -c %s "$log") bytes)"
echo "PASS: an 80 MB log opened in the large-file view, edited at both ends and saved byte for byte"
