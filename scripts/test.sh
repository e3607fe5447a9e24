#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: once in the
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Tests that need a display run under one Xvfb screen of 1280x720x24; sound
# tests use OpenAL Soft's null backend.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/install-deps.sh
jobs="${PYRDON_JOBS:-$(nproc)}"

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPYRDON_SANITIZE=ON -DPYRDON_BENCH=OFF -DPYRDON_GAME=OFF

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
run_ctest() {
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir "$1" --output-on-failure -j "$jobs" || status=1
}
run_ctest build
run_ctest build-asan
bash scripts/fuzz-smoke.sh build-fuzz || status=1
exit $status
