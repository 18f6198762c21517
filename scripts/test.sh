#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite: the optimised build, then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
#   ./scripts/test.sh            both
#   ./scripts/test.sh default    one preset only (default or asan)
set -euo pipefail
here="$(dirname "$0")"
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default asan)
"$here/deps.sh"
for preset in "${presets[@]}"; do
  "$here/build.sh" "$preset"
  (cd "$here/.." && ctest --preset "$preset")
done
