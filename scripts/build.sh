#!/usr/bin/env bash
# Configures (once) and builds one preset: default or asan.
set -euo pipefail
preset=${1:-default}
cd "$(dirname "$0")/.."
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
