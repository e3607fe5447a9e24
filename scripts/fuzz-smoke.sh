#!/usr/bin/env bash
# Builds the libFuzzer targets in their own tree (clang, sanitizers) and gives
# each a short bounded run from the seed corpus the build wrote, so the
# targets keep compiling and the readers stay clean on the seeds' neighbours.
#   scripts/fuzz-smoke.sh [build-dir]     (default build-fuzz)
# A directory already configured with -DPYRDON_FUZZ=ON (as the test command's
# sanitizer tree is) is used as it is; any other is configured here.
# FUZZ_RUNS sets the executions per target (default 3000).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
dir="${1:-build-fuzz}"
jobs="${PYRDON_JOBS:-$(nproc)}"
runs="${FUZZ_RUNS:-3000}"

if ! grep -qs '^PYRDON_FUZZ:BOOL=ON' "$dir/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DPYRDON_FUZZ=ON -DPYRDON_BENCH=OFF -DPYRDON_GAME=OFF -DPYRDON_ASSETS=OFF >/dev/null
fi
# Only the fuzz targets and the subsystems they link.
cmake --build "$dir" -j "$jobs" --target pyrdon_fuzz

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:leak_check_at_exit=0:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$here/tests/lsan.supp:print_suppressions=0"
status=0
while read -r name; do
  [ -n "$name" ] || continue
  work="$dir/fuzz/$name"
  rm -rf "$work/smoke" "$work/artifacts"
  mkdir -p "$work/smoke" "$work/artifacts"
  args=(-runs="$runs" -max_total_time=20 -timeout=10 -rss_limit_mb=1024
        -seed=1 -print_final_stats=1 -artifact_prefix="$work/artifacts/")
  [ -f "$work/dict" ] && args+=(-dict="$work/dict")
  # New inputs go to the scratch corpus; the seeds stay as the build wrote them.
  if "$dir/bin/fuzz_$name" "${args[@]}" "$work/smoke" "$work/seeds" >"$work/smoke.log" 2>&1; then
    echo "fuzz-smoke: $name ok ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/smoke.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz-smoke: $name FAILED; log $work/smoke.log, input in $work/artifacts/"
    tail -n 40 "$work/smoke.log"
    status=1
  fi
done < "$dir/fuzz/targets.txt"
exit $status
