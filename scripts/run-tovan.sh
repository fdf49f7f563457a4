#!/usr/bin/env bash
# Starts tovan on the current X display, or on a private Xvfb when there is none.
set -euo pipefail
binary=$1
if [ -z "${DISPLAY:-}" ]; then
  echo "run-tovan: no display; starting tovan on a private Xvfb"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$binary"
fi
exec "$binary"
