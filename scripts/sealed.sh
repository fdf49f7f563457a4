#!/usr/bin/env bash
# Runs a command cut off from the network: in a network namespace of its own where only loopback
# is up, so no test can look up a name or reach another machine, whatever history it shows. As
# root the namespace is made directly; otherwise through an unprivileged user namespace, inside
# which the command runs again as the calling user, so that tests of unreadable files and the like
# see the permissions they expect. Where the system allows neither, it says so and runs the
# command unsealed. The command sees TOVAN_NETWORK_SEALED=1 when it is sealed.
#
#   scripts/sealed.sh ctest --output-on-failure ...
set -euo pipefail

self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

case "${1:-}" in
  --inside) # in the new namespace, with the rights to bring loopback up
    shift
    ip link set lo up
    export TOVAN_NETWORK_SEALED=1
    exec "$@"
    ;;
  --inside-as) # the same through a user namespace: then back to the calling user's ids
    uid=$2 gid=$3
    shift 3
    ip link set lo up
    export TOVAN_NETWORK_SEALED=1
    exec unshare --map-user="$uid" --map-group="$gid" -- "$@"
    ;;
esac

if [ "$#" -eq 0 ]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi

probe='ip link set lo up'
if [ "$(id -u)" -eq 0 ] && unshare --net -- sh -c "$probe" 2>/dev/null; then
  exec unshare --net -- "$self" --inside "$@"
fi
if unshare --map-root-user --net -- sh -c "$probe" 2>/dev/null &&
   unshare --map-root-user --net -- unshare --map-user="$(id -u)" --map-group="$(id -g)" -- true 2>/dev/null; then
  exec unshare --map-root-user --net -- "$self" --inside-as "$(id -u)" "$(id -g)" "$@"
fi
echo "sealed.sh: this system allows no network namespace here; the tests run with the machine's network" >&2
exec "$@"
