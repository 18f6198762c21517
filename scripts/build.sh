#!/usr/bin/env bash
# Configures (once) and builds one preset: default or asan; everything, or only the targets
# named after it.
#   ./scripts/build.sh                                    default, everything
#   ./scripts/build.sh default matrix-control matrix-sim  the two programs only
set -euo pipefail
preset=${1:-default}
targets=("${@:2}")
cd "$(dirname "$0")/.."
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" ${targets[@]+--target "${targets[@]}"}
