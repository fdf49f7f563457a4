#!/usr/bin/env bash
# Starts or stops the private X server that the tests labelled "x11" share.
#   x11-session.sh start DIR   starts Xvfb on a free display and writes its number to DIR/display
#   x11-session.sh stop DIR    stops it and removes DIR
set -euo pipefail
action=$1 dir=$2

stop() {
  [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
  rm -rf "$dir"
}

case "$action" in
  start)
    stop
    mkdir -p "$dir"
    # -displayfd picks a free display number and reports it once the server is ready.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
      [ -s "$dir/display" ] && exit 0
      sleep 0.1
    done
    echo "x11-session: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
