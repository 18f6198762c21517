#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
# ./scripts/test.sh [default|asan]
set -euo pipefail
preset=${1:-default}
here="$(dirname "$0")"
"$here/deps.sh"
"$here/build.sh" "$preset"
cd "$here/.."
ctest --preset "$preset"
