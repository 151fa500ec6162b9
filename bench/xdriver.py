# Shared by the benchmark drivers that time an editor from outside under
# Xvfb (find_save.py, replace_all.py): start it, read its CPU time, wait
# until it settles, drive it with xdotool.
import os
import shutil
import subprocess
import sys
import time

now = time.monotonic
ticks = os.sysconf('SC_CLK_TCK')


class Program:
    """CMD started on $DISPLAY, with openbox first when there is one."""

    def __init__(self, cmd):
        if shutil.which('openbox'):
            subprocess.Popen(['openbox'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        self.proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def cpu(self):
        """User and system time so far, in clock ticks."""
        with open('/proc/%d/stat' % self.proc.pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def settle(self, quiet, since, limit=120):
        """Seconds from `since` until the CPU time last grew, once it has
        not grown for `quiet` seconds."""
        last, changed = self.cpu(), now()
        while now() - since < limit:
            time.sleep(0.005)
            c, t = self.cpu(), now()
            if c != last:
                last, changed = c, t
            elif t - changed > quiet:
                break
        return changed - since

    def window(self, name, limit=120):
        """The last shown window of the program whose name matches; ends
        the run when there is none within `limit` seconds."""
        start = now()
        while now() - start < limit:
            found = xdotool('search', '--onlyvisible', '--pid', self.proc.pid, '--name', name)
            if found:
                return found[-1]
            time.sleep(0.05)
        print('error=no_window')
        self.end()
        sys.exit(1)

    def end(self):
        self.proc.kill()
        self.proc.wait()


def xdotool(*args):
    return subprocess.run(['xdotool'] + [str(a) for a in args], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout.split()


def focused():
    return (xdotool('getwindowfocus') or [''])[0]


def geometry(win):
    values = dict(line.split('=') for line in xdotool('getwindowgeometry', '--shell', win))
    return int(values['X']), int(values['Y'])
