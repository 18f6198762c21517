#!/usr/bin/env bash
# Installs what is missing, builds and runs the test suite: the optimised build and the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer. The builds run one after the
# other, the two suites at the same time (each case keeps to an address, port map and
# namespace of its own), each line marked with its build.
#   ./scripts/test.sh                 both, without the tests labelled `long`
#   ./scripts/test.sh --all           both, the long tests too (CI)
#   ./scripts/test.sh [--all] default one build only (default or asan)
set -euo pipefail
here="$(dirname "$0")"
skip_long=(-LE long)
if [ "${1:-}" = --all ]; then
  skip_long=()
  shift
fi
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default asan)
"$here/deps.sh"
for preset in "${presets[@]}"; do
  "$here/build.sh" "$preset"
done
cd "$here/.."
suites=()
for preset in "${presets[@]}"; do
  (set -o pipefail; ctest --preset "$preset" ${skip_long[@]+"${skip_long[@]}"} 2>&1 | sed -u "s/^/[$preset] /") &
  suites+=($!)
done
status=0
for suite in "${suites[@]}"; do
  wait "$suite" || status=1
done
exit $status
