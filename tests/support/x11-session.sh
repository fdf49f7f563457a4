#!/usr/bin/env bash
# Starts or stops a private desktop session (run-test.sh --x11 starts one per test executable):
# Xvfb, the openbox window manager (EWMH: _NET_ACTIVE_WINDOW, _NET_WM_PID), a private D-Bus
# session bus and the accessibility bus launcher on it.
#   x11-session.sh start DIR   starts them; writes DIR/display (number) and DIR/dbus-address
#   x11-session.sh stop DIR    stops every process it started and removes DIR
# The screen is 1280x800 pixels, or TOVAN_X11_SCREEN (such as 1600x1000) when that is set.
set -euo pipefail
action=$1 dir=$2

stop() {
  if [ -d "$dir" ]; then
    # Reverse start order; each pid file holds a process this script started.
    for name in atspi openbox dbus xvfb; do
      [ -f "$dir/$name.pid" ] && kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
    done
  fi
  rm -rf "$dir"
}

# wait_for <seconds> <command...>: until the command succeeds; the ceiling is generous, as a
# loaded machine can take many seconds to start a server.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

case "$action" in
  start)
    stop
    mkdir -p "$dir"/{home,config,cache,runtime}
    chmod 700 "$dir/runtime"
    # The daemons get a throw-away home, never the user's.
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache"
    export XDG_RUNTIME_DIR="$dir/runtime"

    # -displayfd picks a free display number and reports it once the server is ready.
    Xvfb -displayfd 3 -screen 0 "${TOVAN_X11_SCREEN:-1280x800}x24" -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    if ! wait_for 30 test -s "$dir/display"; then
      echo "x11-session: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; stop; exit 1
    fi
    export DISPLAY=":$(cat "$dir/display")"

    # Private session bus; --fork returns once it listens.
    dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
      4>"$dir/dbus-address.tmp" 5>"$dir/dbus.pid" >"$dir/dbus.log" 2>&1
    head -n1 "$dir/dbus-address.tmp" >"$dir/dbus-address"; rm -f "$dir/dbus-address.tmp"
    export DBUS_SESSION_BUS_ADDRESS="$(cat "$dir/dbus-address")"

    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    echo $! >"$dir/openbox.pid"
    # Ready once it has published its EWMH root properties.
    if ! wait_for 30 xdotool get_num_desktops; then
      echo "x11-session: openbox did not start" >&2; cat "$dir/openbox.log" >&2; stop; exit 1
    fi

    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/atspi.log" 2>&1 &
    echo $! >"$dir/atspi.pid"
    if ! wait_for 30 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress; then
      echo "x11-session: the accessibility bus did not start" >&2; cat "$dir/atspi.log" >&2; stop; exit 1
    fi
    exit 0
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
