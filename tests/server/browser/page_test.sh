#!/usr/bin/env bash
# The web page in a real browser, off loopback: in a network namespace of the test's own
# (its loopback and one LAN, 10.77.0.1/24, that leads nowhere) matrix-sim on TCP,
# matrix-server on the LAN's address (so the page needs its token) and the system's
# headless Chromium driven by page_test.mjs, which starts and stops the server itself. The
# test's npm packages come from its package-lock.json (npm ci) into WORK, once for each
# lock, before the namespace is entered.
#   page_test.sh MATRIX_SIM MATRIX_SERVER WORK
set -euo pipefail
sim=$1 server=$2 work=$3
here="$(cd "$(dirname "$0")" && pwd)"
skip() { echo "SKIP: $*"; exit 77; }

if [ "${MATRIX_PAGE_TEST_NAMESPACE:-}" != 1 ]; then
  command -v chromium >/dev/null || skip "no chromium on PATH (scripts/deps.sh installs it)"
  command -v npm >/dev/null || skip "no npm on PATH (scripts/deps.sh installs it)"
  [ "$(id -u)" = 0 ] || skip "needs root to make a network namespace of its own"
  mkdir -p "$work"
  if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$work/"
    (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  cp "$here/page_test.mjs" "$work/"
  MATRIX_PAGE_TEST_NAMESPACE=1 exec unshare -n bash "$0" "$@"
fi

export PATH="/usr/sbin:/sbin:$PATH"
ip link set lo up
ip link add v0 type veth peer name v1
ip addr add 10.77.0.1/24 dev v0
ip link set v0 up
ip link set v1 up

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
cd "$work"
XDG_CONFIG_HOME="$run/config" MATRIX_PORT_MAP="$run/ports" \
  timeout 150 node page_test.mjs "$server" "$run/server.json" 10.77.0.1 "$run/config/matrix-server/token" "$run/sim.log"
