#!/usr/bin/env bash
# Installs what is missing, builds and runs the test suite: the optimised build, the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows programs with
# their tests under Wine (in a Wine session of their own, tests/wine/wine-session.sh). The
# builds run at the same time, then the suites (each case keeps to an address, port map and
# namespace of its own), each line marked with its build.
#   ./scripts/test.sh                 all three, without the tests labelled `long`
#   ./scripts/test.sh --all           all three, the long tests too (CI)
#   ./scripts/test.sh [--all] default one build only (default, asan or windows; the Windows
#                                     end-to-end test takes matrix-sim from the default build)
# The benchmarks run in a release tree of their own (bench/run.sh), never under the
# sanitizers: the everyday command builds them in the optimised tree only, so that they keep
# compiling, and --all in both.
set -euo pipefail
here="$(dirname "$0")"
skip_long=(-LE long)
asan_targets=(src/all tools/all packaging/all tests/all fuzz/all)
if [ "${1:-}" = --all ]; then
  skip_long=()
  asan_targets=()
  shift
fi
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default asan windows)
"$here/deps.sh"
cd "$here/.."

# Runs `command preset` for every preset at once, each line marked with its preset; fails
# when one of them does.
each_preset() {
  local jobs=() preset status=0
  for preset in "${presets[@]}"; do
    (set -o pipefail; "$@" "$preset" 2>&1 | sed -u "s/^/[$preset] /") &
    jobs+=($!)
  done
  for job in "${jobs[@]}"; do
    wait "$job" || status=1
  done
  return $status
}

build() {
  if [ "$1" = asan ]; then
    ./scripts/build.sh asan ${asan_targets[@]+"${asan_targets[@]}"}
  else
    ./scripts/build.sh "$1"
  fi
}
suite() {
  local run=()
  # The Windows window's tests show it on an X server of their own.
  [ "$1" = windows ] && run=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                             tests/wine/wine-session.sh build/windows/wine)
  ${run[@]+"${run[@]}"} ctest --preset "$1" ${skip_long[@]+"${skip_long[@]}"}
}

each_preset build
each_preset suite
