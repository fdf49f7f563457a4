#!/usr/bin/env bash
# Runs one test executable in a private, throw-away HOME and XDG folders, so a test never
# touches the user's files. With --x11 DIR it joins the private X server that
# x11-session.sh started in DIR; otherwise it uses Qt's offscreen platform.
set -euo pipefail

x11_dir=""
if [ "${1:-}" = "--x11" ]; then x11_dir=$2; shift 2; fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tovan-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,runtime}
chmod 700 "$scratch"/runtime

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
export TOVAN_TEST_RUN=1 TOVAN_TEST_SCRATCH="$scratch"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

if [ -n "$x11_dir" ]; then
  [ -f "$x11_dir/display" ] || { echo "run-test: no private X server in $x11_dir" >&2; exit 1; }
  DISPLAY=":$(cat "$x11_dir/display")"
  export DISPLAY QT_QPA_PLATFORM=xcb
  [ -f "$x11_dir/dbus-address" ] && export DBUS_SESSION_BUS_ADDRESS="$(cat "$x11_dir/dbus-address")"
else
  unset DISPLAY WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=offscreen
fi

"$@"
