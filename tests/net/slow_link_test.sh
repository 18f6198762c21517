#!/usr/bin/env bash
# matrix-ctl (the program's pages, headless) against matrix-sim over a slow, jittery link:
# two network namespaces made here, each with a tap on a switch of its own, the switches
# joined by a wire filter that delays every packet 150-300 ms. Connect, Status, switches and
# the read-back must all end in their success texts. Nothing is broadcast; nothing leaves
# the namespaces. Skips (77) without root, vde2 or /dev/net/tun.
#   slow_link_test.sh MATRIX_CTL MATRIX_SIM
set -uo pipefail
ctl=$1 sim=$2
export PATH=/usr/sbin:/sbin:$PATH

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to make network namespaces"; exit 77; }
for tool in vde_switch wirefilter ip; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (Debian package vde2 / iproute2)"; exit 77; }
done
[ -c /dev/net/tun ] || { echo "skipped: no /dev/net/tun for the taps"; exit 77; }

work=$(mktemp -d)
program=mc-slow-program-$$ device=mc-slow-device-$$
cleanup() {
  for pidfile in "$work"/*.pid; do [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null; done
  ip netns del "$program" 2>/dev/null
  ip netns del "$device" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; [ -f "$work/sim.log" ] && tail -20 "$work/sim.log"; exit 1; }

# One namespace for each end, a switch with a tap in each, and the delaying wire between.
ip netns add "$program" && ip netns add "$device" || fail "cannot make the namespaces"
ip netns exec "$program" vde_switch -s "$work/program.ctl" -tap tap0 -d -p "$work/program-switch.pid" &&
  ip netns exec "$device" vde_switch -s "$work/device.ctl" -tap tap0 -d -p "$work/device-switch.pid" ||
  fail "vde_switch did not start"
for _ in $(seq 50); do [ -S "$work/device.ctl/ctl" ] && [ -S "$work/program.ctl/ctl" ] && break; sleep 0.1; done
wirefilter -v "$work/program.ctl:$work/device.ctl" -d 225+75 --daemon --pidfile "$work/wirefilter.pid" ||
  fail "wirefilter did not start"
ip netns exec "$program" sh -c "ip link set lo up && ip addr add 10.79.0.1/24 dev tap0 && ip link set tap0 up" &&
  ip netns exec "$device" sh -c "ip link set lo up && ip addr add 10.79.0.2/24 dev tap0 && ip link set tap0 up" ||
  fail "cannot address the taps"

ip netns exec "$device" "$sim" --tcp 10.79.0.2:8000 --udp-bind 10.79.0.2 --routing 4321 --log "$work/sim.log" \
  >"$work/sim.out" 2>&1 &
echo $! >"$work/sim.pid"
for _ in $(seq 50); do grep -q "ready" "$work/sim.out" 2>/dev/null && break; sleep 0.1; done

# Each line: the command, then a text its output must hold.
run() {
  local expected=$1
  shift
  local out
  out=$(ip netns exec "$program" "$ctl" --tcp 10.79.0.2 "$@" 2>&1) || fail "matrix-ctl $*: $out"
  grep -qF -- "$expected" <<<"$out" || fail "matrix-ctl $*: expected '$expected' in: $out"
  echo "ok: matrix-ctl $* -> $(head -1 <<<"$out")"
}
run "HDMI OUTD: Connect" status
run "input 2 to output D" route 2 D
run "input 3 to output A" route 3 A
run "output A: input 3" routing
run "output D: input 2" routing
grep -q "switch input 3 to output A: routing A3 B3 C2 D2" "$work/sim.log" || fail "the device did not switch"
echo "passed"
