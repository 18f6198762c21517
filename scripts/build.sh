#!/usr/bin/env bash
# Configures (once) and builds one preset: default, asan or windows (which builds Qt for
# Windows first if scripts/qt-mingw.sh has not yet); everything, or only the targets named
# after it.
#   ./scripts/build.sh                                    default, everything
#   ./scripts/build.sh default matrix-control matrix-sim  the two programs only
set -euo pipefail
preset=${1:-default}
targets=("${@:2}")
cd "$(dirname "$0")/.."
configure=()
if [ "$preset" = windows ]; then
  # The window for Windows, against Qt built for it once (a few minutes; its log beside it).
  mkdir -p build
  if ! qt=$(./scripts/qt-mingw.sh --path); then
    echo "Building Qt for Windows once (log: build/qt-mingw.log)"
    ./scripts/qt-mingw.sh > build/qt-mingw.log 2>&1 || { tail -20 build/qt-mingw.log; exit 1; }
    qt=$(./scripts/qt-mingw.sh --path)
  fi
  configure=(-DMC_WITH_QT=ON "-DMC_QT_PREFIX=$qt")
  grep -qs "^MC_QT_PREFIX:PATH=$qt\$" "build/$preset/CMakeCache.txt" || rm -f "build/$preset/build.ninja"
fi
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" ${configure[@]+"${configure[@]}"} >/dev/null
cmake --build --preset "$preset" ${targets[@]+--target "${targets[@]}"}
