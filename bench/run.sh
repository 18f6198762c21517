#!/usr/bin/env bash
# Builds in release mode and prints every benchmark's figures: the median of several runs,
# their spread and the ratio to the figure's reference. Figures of this build on this
# machine; nothing here passes or fails on speed. About 17 minutes, most of it the
# firmware upgrades, which take as long as the protocol's waits. Names given run only those
# benchmarks (serial serial_latency tcp_switch paced_serial ctl firmware_upgrade gui server), as while
# working on one figure. BENCH_BUILD_DIR picks the build folder, BENCH_UPGRADE_RUNS the
# upgrades of each link (3), BENCH_REST_SECONDS the program's rest period (60).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build/release}"
rest_seconds="${BENCH_REST_SECONDS:-60}"
chosen=" ${*:-serial serial_latency tcp_switch paced_serial ctl firmware_upgrade gui server} "
upgrade_runs="${BENCH_UPGRADE_RUNS:-3}"

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target serial_bench serial_latency_bench tcp_switch_bench paced_serial_bench ctl_bench \
  firmware_upgrade_bench gui_bench server_bench
bin="$build/bin"
# A chosen benchmark that cannot run says why; the others still run.
run() {
  [[ "$chosen" == *" ${1%_bench} "* ]] || return 0
  "$bin/$@" || echo "$1 ended with status $?"
}
machine() { echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"; }

echo
echo "matrix-control benchmarks, $(machine)"

# Google Benchmark's repetitions of the serial delivery, one figure per block size: the
# rate as a multiple of a 19200-baud line (its counter) is the ratio to that line.
[[ "$chosen" == *" serial "* ]] && "$bin/serial_bench" --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null | awk -F, '
    NR == 1 { for (i = 1; i <= NF; i++) if ($i == "\"times_19200_baud\"" || $i == "times_19200_baud") col = i; next }
    $1 ~ /_(mean|median|stddev|cv)"?$/ { next }
    { split($1, part, "/"); name = "serial delivery, " part[2] "-byte writes"; v[name] = v[name] " " $col }
    END {
        for (name in v) {
            k = split(substr(v[name], 2), runs, " ")
            for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (runs[j] < runs[i]) { t = runs[i]; runs[i] = runs[j]; runs[j] = t }
            median = (k % 2) ? runs[(k + 1) / 2] : (runs[k / 2] + runs[k / 2 + 1]) / 2
            printf "%-40s median %10.4g x     spread ±%5.1f%% (%.4g..%.4g, %d runs)  ref 1 x (19200-baud line)  ratio %.3f\n", \
                name, median, 100 * (runs[k] - runs[1]) / 2 / median, runs[1], runs[k], k, median
        }
    }' | sort
run serial_latency_bench
run tcp_switch_bench
run paced_serial_bench
run ctl_bench
run firmware_upgrade_bench both "$upgrade_runs"
run gui_bench "$rest_seconds"
run server_bench
echo "ended $(machine)"
