#!/usr/bin/env bash
# matrix-ctl.exe and matrix-fwpack.exe under Wine against the Linux matrix-sim, over one link:
#   ctl_end_to_end.sh LINUX_BIN WINDOWS_BIN PREFIX tcp        TCP on 127.0.0.1
#   ctl_end_to_end.sh LINUX_BIN WINDOWS_BIN PREFIX com N      COMn of PREFIX, pinned (by
#                                                             wine-session.sh) to the path the
#                                                             simulator links to its pty
#   ctl_end_to_end.sh LINUX_BIN WINDOWS_BIN PREFIX search     the search, inside a network
#                                                             namespace of its own, with a Wine
#                                                             prefix and wineserver started there
# On the link: status, route, routing, an EDID download and a firmware upgrade whose bytes
# must reach the simulator exactly (the image holds CR LF and 0x1A bytes). Exit 77: skipped.
set -uo pipefail
linux_bin=$1 windows_bin=$2 prefix=$3 mode=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/sim_run.sh"
failed=0
# Windows reads a Linux path through the drive Wine maps / to.
win() { echo "Z:$1"; }

# expect NAME WANT GOT
expect() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    echo "  wanted: $2"
    echo "  got:    $3"
    printf '  quoted: %q\n          %q\n' "$2" "$3"  # a difference the eye misses
    failed=1
  fi
}

# start_sim ARG...: the simulator with its log in $work/sim.log; returns once it is ready.
start_sim() {
  "$linux_bin/matrix-sim" "$@" >"$work/sim.log" 2>&1 &
  sim=$!
  for _ in $(seq 100); do
    grep -q '^matrix-sim: ready' "$work/sim.log" && return 0
    kill -0 "$sim" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAILED: the simulator did not get ready"
  cat "$work/sim.log"
  exit 1
}

# matrix-ctl.exe's output; what it tells on stderr is shown when the run fails.
ctl() { wine "$windows_bin/matrix-ctl.exe" "$@" 2>>"$work/ctl.err" | tr -d '\r'; }

if [ "$mode" = search ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare -n true 2>/dev/null; then
    echo "skipped: the search broadcasts, and runs only in a network namespace (needs root)"
    exit 77
  fi
  # A LAN of its own for the broadcast; the prefix's wineserver must start in here, since it
  # is the one that sends.
  exec unshare -n bash -c '
    ip link set lo up
    ip link add v0 type veth peer name v1
    ip addr add 10.77.0.1/24 dev v0
    ip link set v0 up; ip link set v1 up
    ip route add default dev v0
    exec "$@" search-inside' in-netns "$here/wine-session.sh" "$prefix-lan" "$0" "$linux_bin" "$windows_bin" "$prefix-lan"
fi

if [ "$mode" = search-inside ]; then
  start_sim --tcp 127.0.0.1:0 --udp-bind 0.0.0.0 --mac 02:00:5E:10:20:30 --ip 10.77.0.9
  expect "search" '{"ok": true, "devices": [{"ip": "10.77.0.9", "mac": "02005E102030"}]}' "$(ctl --json search)"
  [ $failed -eq 0 ] || cat "$work/ctl.err"
  exit $failed
fi

case $mode in
  tcp)
    start_sim --tcp 127.0.0.1:0 --save-edid "$work/saved" --save-firmware "$work/saved" --reboot-frames 0
    port=$(sed -n 's/^matrix-sim: TCP on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/sim.log")
    link=(--tcp "127.0.0.1:$port")
    ;;
  com)
    n=$5
    # The simulator links its pty where COMn of the prefix leads.
    MATRIX_PORT_MAP=$prefix-ports start_sim --tcp 127.0.0.1:0 --com "$n" --line-rate 0 --save-edid "$work/saved" \
      --save-firmware "$work/saved" --reboot-frames 0
    link=(--port "COM$n")
    ;;
  *)
    echo "usage: ctl_end_to_end.sh LINUX_BIN WINDOWS_BIN PREFIX tcp|com N|search" >&2
    exit 2
    ;;
esac

if [ "$mode" = tcp ]; then
  # A refused connect is told in the system's words (Wine's for WSAECONNREFUSED). Now and
  # then Wine itself complains on the way out of so quick a run ("wine client error: ...");
  # that line is Wine's, not the program's.
  wine "$windows_bin/matrix-ctl.exe" --tcp 127.0.0.1:1 status >/dev/null 2>"$work/refused.err"
  code=$?
  expect "a refused connect" "1 Connect to Matrix failed! (127.0.0.1:1: connection refused)" \
    "$code $(tr -d '\r' <"$work/refused.err" | grep -v '^wine client error:')"
fi
# The serial line reads the identification too (" - MX44-SIM").
expect "status" "Device: HDMI MATRIX 4x4          Version: 1.2" "$(ctl "${link[@]}" status | head -1 | sed 's/ - .*//')"
expect "route" "input 2 to output B" "$(ctl "${link[@]}" route 2 B)"
expect "routing" '{"ok": true, "routing": {"A": 1, "B": 2, "C": 3, "D": 4}}' "$(ctl "${link[@]}" --json routing)"

# An EDID the device takes (a base block alone).
"$(dirname "$0")/make_edid.py" "$work/display.BIN"
expect "edid download" "Download successfully!" "$(ctl "${link[@]}" edid download "$(win "$work/display.BIN")" --input 2)"

# A main image of every byte value, CR LF and 0x1A among them, packed by matrix-fwpack.exe.
python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 31 + 7) % 256 for i in range(600)))' >"$work/main.bin"
wine "$windows_bin/matrix-fwpack.exe" pack -o "$(win "$work/upgrade.fw")" --main "$(win "$work/main.bin")" >/dev/null 2>&1
expect "firmware upgrade" "Upgrading Part_1.1.0.0...|System rebooting,Please wait...|System reboot ok|Part_1.1.0.0 upgrading complete|Firmware upgrade Successfully" \
  "$(ctl "${link[@]}" firmware upgrade "$(win "$work/upgrade.fw")" | paste -sd '|')"

kill "$sim" && wait "$sim" 2>/dev/null
sim=""
head -c 768 /dev/zero >"$work/zeros"
# The 256 bytes the device takes: the base block, then zero bytes.
expect "the EDID the simulator kept" "$( (cat "$work/display.BIN"; head -c 128 "$work/zeros") | od -An -tx1)" \
  "$(od -An -tx1 "$work/saved/edid-1.bin" 2>&1)"
# Three blocks: the image, then zero bytes to the end of the last.
expect "the firmware the simulator kept" \
  "$( (cat "$work/main.bin"; tail -c $((768 - 600)) "$work/zeros") | od -An -tx1)" \
  "$(od -An -tx1 "$work/saved/firmware-part1.bin" 2>&1)"
[ $failed -eq 0 ] || { echo "matrix-ctl.exe told:"; cat "$work/ctl.err" 2>/dev/null; }
exit $failed
