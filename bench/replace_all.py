#!/usr/bin/env python3
# replace_all.py EDITOR FILE WORD NEW CMD...: starts CMD (the editor named
# EDITOR, varnedit or geany, given FILE) on $DISPLAY, with openbox when
# there is one, waits until it settles, then opens its replace dialog, fills
# in WORD and NEW (case sensitive), presses its replace-all button and
# times it until the CPU settles (replace_s), with the CPU time it took
# (replace_cpu_s). Then Ctrl+S, and the file on disk is counted: how many
# NEW it holds (replaced) and how many WORD are left (left), so that both
# editors are seen to have done the same work. REPLACE_SHOT names a
# screenshot taken just before the button is pressed.
# Run by bench/run_peers.sh (REPLACE_ONLY=1), or by hand under xvfb-run.
import os
import subprocess
import sys
import time

from xdriver import Program, geometry, now, ticks, xdotool

editor, file, word, new = sys.argv[1:5]
program = Program(sys.argv[5:])
start = now()
main = program.window(os.path.basename(file))
program.settle(1.5, start)
xdotool('windowactivate', '--sync', main)
time.sleep(0.3)
xdotool('key', 'ctrl+h')
if editor == 'geany':
    dialog = program.window('^Replace$', 10)
    time.sleep(0.5)
    xdotool('type', '--delay', '1', word)
    xdotool('key', 'Tab')
    xdotool('type', '--delay', '1', new)
    # Case sensitive; the "Replace All" expander, then its "In Document"
    # (Geany 1.38's dialog; the places are from the dialog's position).
    xdotool('windowactivate', '--sync', dialog)
    time.sleep(0.3)
    x, y = geometry(dialog)
    xdotool('mousemove', x + 295, y + 116, 'click', 1)
    time.sleep(0.3)
    xdotool('mousemove', x + 16, y + 210, 'click', 1)
    time.sleep(0.5)
    xdotool('mousemove', x + 356, y + 236)
    press = ['click', 1]
else:
    dialog = program.window('^(查找|替换)$', 10)
    time.sleep(0.5)
    # Into 查找 (Ctrl+H puts the cursor in 替换 when there is a term).
    xdotool('mousemove', '--window', dialog, 200, 14, 'click', 1)
    xdotool('key', 'ctrl+a')
    xdotool('type', '--delay', '1', word)
    xdotool('key', 'Tab')
    xdotool('key', 'ctrl+a')
    xdotool('type', '--delay', '1', new)
    # Tab to 区分大小写, checked with the space bar; on to 全部替换.
    xdotool('key', 'Tab', 'space')
    for _ in range(6):
        xdotool('key', 'Tab')
    press = ['key', 'space']
time.sleep(0.3)
program.settle(0.5, now())
if os.environ.get('REPLACE_SHOT'):
    subprocess.run(['import', '-window', 'root', os.environ['REPLACE_SHOT']])
c0, t0 = program.cpu(), now()
xdotool(*press)
replaced = program.settle(1.0, t0, 300)
spent = (program.cpu() - c0) / ticks
xdotool('key', 'Escape')
time.sleep(0.3)
xdotool('windowactivate', '--sync', main)
before = os.stat(file)
xdotool('key', 'ctrl+s')
t1 = now()
while now() - t1 < 60:
    s = os.stat(file)
    if (s.st_ino, s.st_mtime_ns) != (before.st_ino, before.st_mtime_ns):
        break
    time.sleep(0.01)
program.settle(1.0, now())
data = open(file, 'rb').read()
print('replace_s=%.3f replace_cpu_s=%.2f replaced=%d left=%d' % (replaced, spent, data.count(new.encode()),
                                                               data.count(word.encode())))
program.end()
