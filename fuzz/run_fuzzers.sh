#!/usr/bin/env bash
# Runs each libFuzzer program for a bounded time, by hand (not in CI).
#   fuzz/run_fuzzers.sh [SECONDS_EACH] [BUILD_DIR] [-- EXTRA_LIBFUZZER_OPTIONS...]
# Installs clang and its fuzzer runtime when missing and configures the build dir (clang,
# MC_FUZZ=ON, no Qt, optimised: the page targets run some twenty times faster than
# unoptimised).
# The seeds start each corpus (BUILD_DIR/corpus/<name>), which grows from run to run;
# crashing inputs land in BUILD_DIR/artifacts.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-60}"
build="$(realpath -m "${2:-$here/../build/asan-fuzz}")"
shift $(( $# < 2 ? $# : 2 ))
[ "${1:-}" = "--" ] && shift

"$here/../scripts/deps.sh" fuzz
if [ -f "$build/build.ninja" ]; then
  cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
else
  CXX=clang++ cmake -S "$here/.." -B "$build" -G Ninja -DMC_FUZZ=ON -DMC_WITH_QT=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi

targets=(line_settings discovery device_stream netconfig netconfig_answer general_serial general_tcp sim_options
         matrix_page edid_page edid_file netconfig_dialog firmware_page firmware_image)
ninja -C "$build" $(for t in "${targets[@]}"; do echo "${t}_fuzzer ${t}_fuzz_test"; done)
mkdir -p "$build/artifacts"
cd "$build"  # libFuzzer's -jobs writes its fuzz-N.log files here
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  "$build/bin/${t}_fuzz_test" --write-corpus "$corpus" "$here/seeds/$t"
  echo "=== $t: ${seconds}s"
  "$build/bin/${t}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$@" "$corpus" || status=1
done
exit $status
