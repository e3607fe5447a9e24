#!/usr/bin/env bash
# Gives one libFuzzer target a long run and keeps what it finds:
#   scripts/fuzz.sh <name> [seconds] [build-dir]
# <name> is a line of <build-dir>/fuzz/targets.txt (object_stream, sound, ...);
# seconds default to 600. The tree defaults to the test command's sanitizer
# tree, build-asan, once it is configured with -DPYRDON_FUZZ=ON, else to
# build-fuzz, configured here as scripts/fuzz-smoke.sh configures it. Only
# that target and what it links are built.
# New inputs go to <build-dir>/fuzz/<name>/corpus, which later runs go on
# from (the build rewrites only the seeds and the dictionary); a crashing
# input goes to <build-dir>/fuzz/<name>/artifacts/ and is replayed with
# <build-dir>/bin/fuzz_<name> <file>. The target's dictionary is used where
# its seed writer made one.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh <name> [seconds] [build-dir]" >&2
  exit 2
fi
name="$1"
seconds="${2:-600}"
dir="${3:-}"
if [ -z "$dir" ]; then
  dir=build-fuzz
  grep -qs '^PYRDON_FUZZ:BOOL=ON' build-asan/CMakeCache.txt && dir=build-asan
fi
jobs="${PYRDON_JOBS:-$(nproc)}"

if ! grep -qs '^PYRDON_FUZZ:BOOL=ON' "$dir/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DPYRDON_FUZZ=ON -DPYRDON_BENCH=OFF -DPYRDON_GAME=OFF -DPYRDON_ASSETS=OFF >/dev/null
fi
if ! grep -qx "$name" "$dir/fuzz/targets.txt"; then
  echo "fuzz: no target '$name' in $dir; the targets are:" >&2
  sed 's/^/  /' "$dir/fuzz/targets.txt" >&2
  exit 2
fi
cmake --build "$dir" -j "$jobs" --target "fuzz_$name"

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:leak_check_at_exit=0:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$here/tests/lsan.supp:print_suppressions=0"
work="$dir/fuzz/$name"
mkdir -p "$work/corpus" "$work/artifacts"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
      -artifact_prefix="$work/artifacts/")
[ -f "$work/dict" ] && args+=(-dict="$work/dict")
exec "$dir/bin/fuzz_$name" "${args[@]}" "$work/corpus" "$work/seeds"
