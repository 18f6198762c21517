#!/usr/bin/env bash
# Installs what is missing, builds the program and the simulated switcher (not the tests),
# starts the simulator (serial on COM1 of a private port map, TCP on 127.0.0.1:8000) and
# runs matrix-control against it. The simulator stops when the program closes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/deps.sh"
"$here/build.sh" default matrix-control matrix-sim
bin="$here/../build/default/bin"

export MATRIX_PORT_MAP="$(mktemp -d)"
"$bin/matrix-sim" --com 1 --tcp 127.0.0.1:8000 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$MATRIX_PORT_MAP"' EXIT
for _ in $(seq 50); do [ -e "$MATRIX_PORT_MAP/COM1" ] && break; sleep 0.1; done

"$bin/matrix-control"
