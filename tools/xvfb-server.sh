#!/usr/bin/env bash
# Starts or stops the X server the window suite runs on.
# Usage: xvfb-server.sh start|stop STATE-DIR [SCREEN]   (SCREEN defaults to 1024x768x24)
# start picks a free display (Xvfb -displayfd) and writes its number to STATE-DIR/display.
set -euo pipefail
action=$1
state=$2
screen=${3:-1024x768x24}
mkdir -p "$state"

stop() {
  if [ -f "$state/pid" ]; then
    local pid
    pid=$(cat "$state/pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$state/pid" "$state/display"
  fi
}

case $action in
  start)
    stop
    : >"$state/display"
    # Detached from ctest's pipes, or ctest would wait for the server to end.
    setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
      3>"$state/display" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      if [ -s "$state/display" ]; then
        echo "Xvfb on :$(cat "$state/display")"
        exit 0
      fi
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$state/xvfb.log" >&2
    stop
    exit 1
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE-DIR [SCREEN]" >&2; exit 2 ;;
esac
