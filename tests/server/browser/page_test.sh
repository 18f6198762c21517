#!/usr/bin/env bash
# The web page in a real browser: matrix-sim on TCP, matrix-server on 127.0.0.1 and the
# system's headless Chromium driven by page_test.mjs. The test's npm packages come from its
# package-lock.json (npm ci) into WORK, once for each lock.
#   page_test.sh MATRIX_SIM MATRIX_SERVER WORK
set -euo pipefail
sim=$1 server=$2 work=$3
here="$(cd "$(dirname "$0")" && pwd)"
skip() { echo "SKIP: $*"; exit 77; }
command -v chromium >/dev/null || skip "no chromium on PATH (scripts/deps.sh installs it)"
command -v npm >/dev/null || skip "no npm on PATH (scripts/deps.sh installs it)"

mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
cp "$here/page_test.mjs" "$work/"

run=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

# Waits (at most 10 s) for the line matching $2 in file $1 and prints its first group.
await_line() {
  for _ in $(seq 100); do
    if grep -qE "$2" "$1"; then sed -nE "s#.*$2.*#\1#p" "$1" | head -1; return; fi
    sleep 0.1
  done
  echo "no '$2' in $1:" >&2; cat "$1" >&2; exit 1
}

mkdir "$run/ports"
MATRIX_PORT_MAP="$run/ports" "$sim" --tcp 127.0.0.1:0 --udp-bind 127.0.0.1 --log "$run/sim.log" >"$run/sim.out" 2>&1 &
pids+=($!)
port=$(await_line "$run/sim.out" "TCP on 127.0.0.1:([0-9]+)")
await_line "$run/sim.out" "(ready)" >/dev/null
printf '{"switchers": [{"name": "hall", "tcp": "127.0.0.1:%s"}]}\n' "$port" >"$run/server.json"
XDG_CONFIG_HOME="$run/config" MATRIX_PORT_MAP="$run/ports" \
  "$server" --config "$run/server.json" --listen 127.0.0.1:0 >"$run/server.out" 2>&1 &
pids+=($!)
url=$(await_line "$run/server.out" "listening on (http://127.0.0.1:[0-9]+/)")
cd "$work" && timeout 120 node page_test.mjs "$url" "$run/sim.log"
