#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it.
# Only what the game needs is built: the program and its generated Resources
# (with the sound synthesiser that makes them), in the same optimised tree,
# build/, that the test command builds in full, so a later test run reuses it.
# PYRDON_JOBS limits the build's parallelism.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/install-deps.sh
jobs="${PYRDON_JOBS:-$(nproc)}"
cmake -S "$here" -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs" --target pyrdon pyrdon_assets
exec ./build/bin/pyrdon
