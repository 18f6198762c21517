#!/usr/bin/env bash
# Runs the README's shell blocks marked `<!-- runnable -->`, one after the other in one shell,
# as a user does after ./scripts/run.sh: the programs on the PATH, matrix-sim on COM1 of a
# port map of its own and on TCP 127.0.0.1:8000, a home of its own, the checkout's docs/ in the
# working folder. Inside a network namespace of its own (root; skipped otherwise), so that the
# README's addresses and ports are free and nothing leaves the machine.
#   readme_examples_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
source_dir=$1 bin=$2
if [ -z "${README_TEST_NAMESPACE:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "SKIP: the README's examples run in a network namespace of their own, which needs root"
    exit 77
  fi
  README_TEST_NAMESPACE=1 exec unshare -n bash "$0" "$@"
fi
ip link set lo up

work=$(mktemp -d)
sim=""
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home MATRIX_PORT_MAP=$work/ports PATH="$bin:$PATH"
unset XDG_CONFIG_HOME
mkdir -p "$HOME" "$MATRIX_PORT_MAP" "$work/clone"
ln -s "$source_dir/docs" "$work/clone/docs"

matrix-sim --com 1 --tcp 127.0.0.1:8000 >"$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 100); do
  grep -q '^matrix-sim: ready' "$work/sim.log" && break
  kill -0 "$sim" 2>/dev/null || { echo "FAIL: matrix-sim did not start:"; cat "$work/sim.log"; exit 1; }
  sleep 0.1
done

# The lines of each fenced block that follows a runnable mark.
awk '/^<!-- runnable -->$/ { mark = 1; next }
     mark && /^```/ { if (inside) { inside = 0; mark = 0 } else inside = 1; next }
     inside { print }' "$source_dir/README.md" >"$work/examples.sh"
[ -s "$work/examples.sh" ] || { echo "FAIL: the README has no runnable example"; exit 1; }

cd "$work/clone"
if ! bash -euo pipefail -x "$work/examples.sh"; then
  echo "FAIL: a README example failed; the simulator said:"
  cat "$work/sim.log"
  exit 1
fi
