#!/usr/bin/env python3
# replace_all.py EDITOR FILE WORD NEW CMD...: starts CMD (the editor named
# EDITOR, varnedit or geany, given FILE) on $DISPLAY, with openbox when
# there is one, waits until it settles, then opens its replace dialog, fills
# in WORD and NEW (case sensitive), presses its replace-all button and
# times it until the CPU settles (replace_s), with the CPU time it took
# (replace_cpu_s). Then Ctrl+S, and the file on disk is counted: how many
# NEW it holds (replaced) and how many WORD are left (left), so that both
# editors are seen to have done the same work.
# Run by bench/run_peers.sh (REPLACE_ONLY=1), or by hand under xvfb-run.
import os
import shutil
import subprocess
import sys
import time

editor, file, word, new = sys.argv[1:5]
cmd = sys.argv[5:]
if shutil.which('openbox'):
    subprocess.Popen(['openbox'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
now = time.monotonic
ticks = os.sysconf('SC_CLK_TCK')


def cpu():
    with open('/proc/%d/stat' % proc.pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return int(fields[11]) + int(fields[12])


def settle(quiet, since, limit=300):
    """Seconds from `since` until the CPU time last grew, once it has not
    grown for `quiet` seconds."""
    last, changed = cpu(), now()
    while now() - since < limit:
        time.sleep(0.005)
        c, t = cpu(), now()
        if c != last:
            last, changed = c, t
        elif t - changed > quiet:
            break
    return changed - since


def xdotool(*args):
    return subprocess.run(['xdotool'] + [str(a) for a in args], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout.split()


def window(name, limit=120):
    start = now()
    while now() - start < limit:
        found = xdotool('search', '--onlyvisible', '--pid', proc.pid, '--name', name)
        if found:
            return found[-1]
        time.sleep(0.05)
    print('error=no_window_%s' % name)
    proc.kill()
    sys.exit(1)


def geometry(win):
    values = dict(line.split('=') for line in xdotool('getwindowgeometry', '--shell', win))
    return int(values['X']), int(values['Y'])


start = now()
main = window(os.path.basename(file))
settle(1.5, start)
xdotool('windowactivate', '--sync', main)
time.sleep(0.3)
xdotool('key', 'ctrl+h')
if editor == 'geany':
    dialog = window('^Replace$', 10)
    time.sleep(0.5)
    xdotool('type', '--delay', '1', word)
    xdotool('key', 'Tab')
    xdotool('type', '--delay', '1', new)
    x, y = geometry(dialog)
    # Case sensitive; the "Replace All" expander, then its "In Document"
    # (Geany 1.38's dialog; the places are the dialog's own).
    xdotool('mousemove', x + 295, y + 116, 'click', 1)
    xdotool('mousemove', x + 16, y + 210, 'click', 1)
    time.sleep(0.5)
    xdotool('mousemove', x + 356, y + 236)
    press = ['click', 1]
else:
    window('^(查找|替换)$', 10)
    time.sleep(0.5)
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
settle(0.5, now())
if os.environ.get('REPLACE_SHOT'):
    subprocess.run(['import', '-window', 'root', os.environ['REPLACE_SHOT']])
c0, t0 = cpu(), now()
xdotool(*press)
replaced = settle(1.0, t0)
spent = (cpu() - c0) / ticks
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
settle(1.0, now())
data = open(file, 'rb').read()
print('replace_s=%.3f replace_cpu_s=%.2f replaced=%d left=%d' % (replaced, spent, data.count(new.encode()),
                                                               data.count(word.encode())))
proc.kill()
proc.wait()
