#!/usr/bin/env bash
# settle.sh CMD [ARGS...]: starts a GUI program on $DISPLAY and reports how
# long it takes to settle: the time from the start until its CPU time last
# grew, once a window of it is shown and its CPU time has not grown for
# SETTLE_QUIET seconds (default 1.5). Gives up after SETTLE_LIMIT seconds
# (default 120) and then reports the time reached. Ends the program.
# Prints one line: settle_s=SECONDS cpu_s=SECONDS rss_mb=PEAK_RSS_MB
# Needs xdotool.
set -u
quiet="${SETTLE_QUIET:-1.5}"
limit="${SETTLE_LIMIT:-120}"
ticks=$(getconf CLK_TCK)

now() { date +%s.%N; }
# User plus system time of the program, in clock ticks; empty once it is gone.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 0
  # The fields after the command name, which may hold blanks and brackets.
  set -- ${stat##*) }
  echo $(( ${12} + ${13} ))
}
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
longer() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

start=$(now)
"$@" >/dev/null 2>&1 &
pid=$!
last=$(cpu_ticks)
changed=$start
shown=0
while :; do
  sleep 0.05
  t=$(now)
  c=$(cpu_ticks)
  [ -n "$c" ] || break
  if [ "$c" != "$last" ]; then
    last=$c
    changed=$t
  fi
  if [ "$shown" = 0 ] && xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
    shown=1
  fi
  [ "$shown" = 1 ] && longer "$(elapsed "$t" "$changed")" "$quiet" && break
  longer "$(elapsed "$t" "$start")" "$limit" && break
done
rss=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null)
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
printf 'settle_s=%.2f cpu_s=%.2f rss_mb=%s\n' "$(elapsed "$changed" "$start")" \
  "$(awk -v c="${last:-0}" -v h="$ticks" 'BEGIN { print c / h }')" "${rss:-}"
