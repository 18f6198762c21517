#!/usr/bin/env bash
# matrix-ctl's progress line on a terminal: an upgrade of a 3,000-byte main image through
# script(1)'s pseudo-terminal, against matrix-sim on a free loopback port.
# The percentages stay within 0 ... 100 and never go back, though the page's bar runs past its
# range at the part's last block and starts again after it.
#   ctl_progress_test.sh MATRIX_CTL MATRIX_SIM MATRIX_FWPACK
set -uo pipefail
ctl=$1 sim=$2 fwpack=$3
command -v script >/dev/null || { echo "SKIP: script (util-linux) runs matrix-ctl on a terminal"; exit 77; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
MATRIX_PORT_MAP=$work "$sim" --tcp 127.0.0.1:0 >"$work/sim.out" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q '^matrix-sim: ready' "$work/sim.out" && break
  sleep 0.1
done
port=$(sed -n 's/^matrix-sim: TCP on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/sim.out")
[ -n "$port" ] || { echo "FAIL: matrix-sim did not start:"; cat "$work/sim.out"; exit 1; }

head -c 3000 /dev/zero | tr '\0' '\377' >"$work/main.bin"
"$fwpack" pack -o "$work/new.fw" --main "$work/main.bin" >/dev/null || exit 1
script -qec "'$ctl' --tcp 127.0.0.1:$port firmware upgrade '$work/new.fw'" /dev/null >"$work/tty" </dev/null
shown=$(tr '\r' '\n' <"$work/tty" | sed -n 's/^upgrading: *\([0-9-]*\) %.*/\1/p' | tr '\n' ' ')
grep -q 'Firmware upgrade Successfully' "$work/tty" || { echo "FAIL: the upgrade did not succeed:"; cat "$work/tty"; exit 1; }
last=-1
for percent in $shown; do
  if [ "$percent" -lt "$last" ] || [ "$percent" -gt 100 ]; then
    echo "FAIL: the progress line showed $shown"
    exit 1
  fi
  last=$percent
done
[ "$last" -eq 100 ] || { echo "FAIL: the progress line ended at $last: $shown"; exit 1; }
