# Sourced by the drive scripts that the end-to-end tests run under Xvfb:
# waiting for a window by its name and for a process to end.
fail() { echo "FAIL: $*" >&2; exit 1; }
window() { # NAME: the id of the first window so named, waiting up to 10 s
  local wid=""
  for _ in $(seq 1 100); do
    wid="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  echo "$wid"
}
stopped() { # PID: waits up to 10 s for it to end
  for _ in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
