#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: once in the
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer,
# then gives every libFuzzer target a short run. Tests that need a display run
# under one Xvfb screen of 1280x720x24; sound tests use OpenAL Soft's null
# backend.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/install-deps.sh
jobs="${PYRDON_JOBS:-$(nproc)}"

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
# One sanitizer tree, built with clang, serves both the sanitized tests and
# the fuzz targets: the engine is compiled once for both. A tree configured
# earlier with another compiler is made afresh.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
CC=clang CXX=clang++ bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPYRDON_SANITIZE=ON -DPYRDON_FUZZ=ON \
  -DPYRDON_BENCH=OFF -DPYRDON_GAME=OFF

export ALSOFT_DRIVERS=null
# Leaks fail the sanitizer run; only system libraries' known leaks are
# suppressed, from the one list the fuzz runs use too.
# intercept_tls_get_addr=0: this clang's runtime takes some of glibc's dynamic
# thread-local blocks for an old glibc's layout and reads a bogus range out of
# them; the leak checker's scan of that range then crashes at exit, depending
# only on where the allocator happened to place the block.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
passed=0
failed=0
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# ctest's summary in the log: "N% tests passed, F tests failed out of T";
# prints "F T", nothing when there is none.
ctest_counts() {
  grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1 |
    sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1 \2/'
}
run_ctest() {
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir "$1" --output-on-failure -j "$jobs" 2>&1 | tee "$log" || true
  local counts f t
  counts="$(ctest_counts "$log")"
  if [ -z "$counts" ]; then
    status=1; failed=$((failed + 1)); return
  fi
  read -r f t <<<"$counts"
  passed=$((passed + t - f)); failed=$((failed + f))
  [ "$f" -eq 0 ] || status=1
}
run_ctest build
run_ctest build-asan
fuzz_status=0
bash scripts/fuzz-smoke.sh build-asan >"$log" 2>&1 || fuzz_status=1
cat "$log"
fuzz_ok="$(grep -c '^fuzz-smoke: .* ok' "$log" || true)"
fuzz_bad="$(grep -c '^fuzz-smoke: .* FAILED' "$log" || true)"
if [ "$fuzz_status" -ne 0 ] || [ "$fuzz_bad" -ne 0 ] || [ "$fuzz_ok" -eq 0 ]; then
  status=1; [ "$fuzz_bad" -ne 0 ] || fuzz_bad=1
fi
passed=$((passed + fuzz_ok)); failed=$((failed + fuzz_bad))
echo "tests: $passed passed, $failed failed"
exit $status
