#!/bin/sh
# Runs a test program in a network namespace of its own whose loopback device also carries
# addresses of other networks, so that devices of those networks can be stood in for without
# leaving this computer. Exits 77 (skipped) where such a namespace cannot be made.
if ! unshare -rn true 2>/dev/null; then
  echo "skipped: this system does not let an unprivileged user make a network namespace (unshare -rn)"
  exit 77
fi
exec unshare -rn sh -c '
  ip link set lo up &&
  for a in 100.64.0.1/10 100.64.0.9/10 198.51.100.7/24 198.51.100.20/24 192.168.77.5/24; do
    ip addr add "$a" dev lo || exit 77
  done
  ORVANE_TEST_NETNS=1 exec "$0" "$@"' "$@"
