#!/usr/bin/env bash
# Runs one test executable in a private, throw-away HOME and XDG folders, so a test never
# touches the user's files. With --x11 it gets a private desktop session of its own (Xvfb,
# openbox, session bus, accessibility bus; see x11-session.sh), torn down when it ends, so no
# test sees what another left on the X server; otherwise it uses Qt's offscreen platform.
set -euo pipefail

x11=false
if [ "${1:-}" = "--x11" ]; then x11=true; shift; fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tovan-test.XXXXXX")
session="$scratch/x11"
here=$(cd "$(dirname "$0")" && pwd)
cleanup() {
  if $x11; then "$here/x11-session.sh" stop "$session" || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$scratch"/{home,config,data,cache,runtime}
chmod 700 "$scratch"/runtime

if $x11; then
  "$here/x11-session.sh" start "$session"
  DISPLAY=":$(cat "$session/display")"
  DBUS_SESSION_BUS_ADDRESS="$(cat "$session/dbus-address")"
  export DISPLAY DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb
else
  unset DISPLAY WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=offscreen
fi

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
export TOVAN_TEST_SCRATCH="$scratch"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# Not exec: the traps above must still run when the test ends.
"$@"
