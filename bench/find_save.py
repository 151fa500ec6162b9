#!/usr/bin/env python3
# find_save.py FILE WORD CMD...: starts CMD (an editor given FILE) on
# $DISPLAY, with openbox when there is one, waits until it settles, then
# times a one-character edit saved with Ctrl+S until the file on disk is the
# new one (save_s), and Ctrl+F, the word typed and Enter until the CPU
# settles again (find_s; from Enter on: find_after_enter_s).
# Run by bench/run_peers.sh, or by hand under xvfb-run.
import os
import sys
import time

from xdriver import Program, focused, now, xdotool

file, word = sys.argv[1], sys.argv[2]
program = Program(sys.argv[3:])
start = now()
win = program.window(os.path.basename(file))
program.settle(1.5, start)
xdotool('windowactivate', '--sync', win)
xdotool('windowfocus', '--sync', win)
time.sleep(0.3)

# One character typed, then Ctrl+S: until the file on disk has it.
before = os.stat(file)
xdotool('key', 'x')
program.settle(1.5, now())
t0 = now()
xdotool('key', 'ctrl+s')
saved = None
while now() - t0 < 30:
    s = os.stat(file)
    if (s.st_ino, s.st_mtime_ns) != (before.st_ino, before.st_mtime_ns) and s.st_size == before.st_size + 1:
        saved = now() - t0
        break
    time.sleep(0.001)
program.settle(1.5, now())

# Ctrl+F, the word, Enter: until the CPU settles; and from Enter on.
t0 = now()
xdotool('key', 'ctrl+f')
while focused() == win and now() - t0 < 10:
    time.sleep(0.002)
xdotool('type', '--delay', '1', word)
t1 = now()
xdotool('key', 'Return')
found = program.settle(0.7, t0)
print('save_s=%s find_s=%.3f find_after_enter_s=%.3f' % ('%.3f' % saved if saved is not None else 'none', found,
                                                         found - (t1 - t0)))
program.end()
