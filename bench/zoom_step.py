#!/usr/bin/env python3
# zoom_step.py FILE STEPS CMD...: starts CMD (an editor given FILE) on
# $DISPLAY, with openbox when there is one, waits until it settles, then
# zooms in with Ctrl+wheel STEPS times, one step at a time, each timed from
# the wheel until the CPU has not grown for 0.3 s (a step's own work, before
# anything the editor puts off until the steps stop), with its CPU time;
# prints the median and the slowest step, the first one, and the CPU time
# a step takes on average (the clock's ticks are 10 ms: more steps, finer).
# Run by bench/run_peers.sh (ZOOM_ONLY=1), or by hand under xvfb-run.
import os
import statistics
import sys
import time

from xdriver import Program, now, ticks, xdotool

file, steps = sys.argv[1], int(sys.argv[2])
program = Program(sys.argv[3:])
start = now()
win = program.window(os.path.basename(file))
program.settle(1.5, start)
xdotool('windowactivate', '--sync', win)
xdotool('mousemove', '--window', win, 400, 300)
time.sleep(0.3)
times, cpus = [], []
for _ in range(steps):
    program.settle(1.0, now())
    c0, t0 = program.cpu(), now()
    xdotool('keydown', 'ctrl', 'click', 4, 'keyup', 'ctrl')
    times.append(program.settle(0.3, t0, 60))
    cpus.append((program.cpu() - c0) / ticks)
print('first_step_s=%.3f median_step_s=%.3f slowest_step_s=%.3f mean_step_cpu_s=%.3f first_step_cpu_s=%.2f' %
      (times[0], statistics.median(times), max(times), sum(cpus) / len(cpus), cpus[0]))
program.end()
