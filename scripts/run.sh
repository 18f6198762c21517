#!/usr/bin/env bash
# Installs what is missing, builds the five programs (not the tests), starts the simulator (serial on COM1 of a private port map, TCP on
# 127.0.0.1:8000, or the next free port up to 8009) and runs matrix-control against it. It
# prints how to reach the simulator from another shell. The simulator stops when the
# program closes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/deps.sh"
"$here/build.sh" default matrix-control matrix-ctl matrix-server matrix-sim matrix-fwpack
bin="$(cd "$here/../build/default/bin" && pwd)"

export MATRIX_PORT_MAP="$(mktemp -d)"
log="$MATRIX_PORT_MAP.log"
sim=""
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null; wait 2>/dev/null; rm -rf "$MATRIX_PORT_MAP" "$log"' EXIT
trap 'exit 1' INT TERM

# Starts the simulator on TCP port $1; its output goes on to the terminal. Returns once it
# says it is ready (0), or has ended (1).
start_sim() {
  : >"$log"
  "$bin/matrix-sim" --com 1 --tcp "127.0.0.1:$1" > >(tee -a "$log") 2>&1 &
  sim=$!
  for _ in $(seq 100); do
    grep -q '^matrix-sim: ready' "$log" && return 0
    kill -0 "$sim" 2>/dev/null || { wait "$sim" 2>/dev/null || true; sim=""; return 1; }
    sleep 0.1
  done
  echo "run.sh: the simulator did not get ready within 10 s" >&2
  exit 1
}

port=8000
until start_sim "$port"; do
  if grep -q 'is in use' "$log" && [ "$port" -lt 8009 ]; then
    echo "run.sh: 127.0.0.1:$port is taken, trying 127.0.0.1:$((port + 1))"
    port=$((port + 1))
    continue
  fi
  echo "run.sh: the simulator could not start:" >&2
  cat "$log" >&2
  exit 1
done

tcp_hint="or TCP Control Mode and type 127.0.0.1"
[ "$port" = 8000 ] || tcp_hint="(its TCP link reaches port 8000 only)"
cat <<TEXT

run.sh: the simulated switcher is on COM1 of the port map $MATRIX_PORT_MAP
and on TCP 127.0.0.1:$port. In the program choose COM1 $tcp_hint.
From another shell (the window may hold COM1, so the examples of README.md go over TCP):
  export MATRIX_PORT_MAP=$MATRIX_PORT_MAP PATH="$bin:\$PATH"
  matrix-ctl --tcp 127.0.0.1:$port route 2 C
  matrix-ctl --tcp 127.0.0.1:$port --json status

TEXT
"$bin/matrix-control"
