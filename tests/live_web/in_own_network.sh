#!/usr/bin/env bash
# Runs a test against LiveKit's own server in a network namespace of its own with only loopback up, so
# neither the server nor the web engine can send a packet off the machine whatever they try. It is also a
# PID namespace of its own: when the test ends, or CTest kills it at its time limit, every process left in
# it (the server, the web engine's helpers) goes with it instead of holding CTest's pipes open.
# Exits 77 (CTest's skip) when the server was not built (no Go on this machine).
set -euo pipefail
server=${LUMAVO_LIVEKIT_SERVER:-}
if [ -z "$server" ] || [ ! -x "$server" ]; then
  echo "LiveKit's server is not built (${server:-no path}): ./dev test builds it where Go 1.26 is installed"
  exit 77
fi
if [ "$(id -u)" -eq 0 ]; then
  ns=(unshare --net --pid --fork --kill-child --mount-proc)
else
  ns=(unshare --map-root-user --net --pid --fork --kill-child --mount-proc)
fi
# Besides loopback, a veth pair with both ends inside the namespace and the default route on it: Chromium
# gathers no WebRTC candidate at all without a default route off loopback. What goes out at one end comes
# in at the other, which has no address, and is dropped there.
exec "${ns[@]}" bash -c 'set -e
  ip link set lo up
  ip link add lk0 type veth peer name lk1
  ip addr add 10.77.0.1/24 dev lk0
  ip link set lk1 up
  ip link set lk0 up
  ip route add default dev lk0
  # This shell is the namespace'"'"'s first process: it stays to reap orphans, and its exit ends the rest.
  set +e
  "$@"
  exit $?' in_own_network "$@"
