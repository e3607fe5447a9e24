#!/usr/bin/env bash
# Configures and builds one build directory: scripts/build.sh <dir> [cmake options...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; shift
jobs="${PYRDON_JOBS:-$(nproc)}"
cmake -S "$here" -B "$dir" -G Ninja "$@"
cmake --build "$dir" -j "$jobs"
