#!/usr/bin/env bash
# Configures (once) and builds the tree in BUILD_DIR (default build/); extra arguments go to CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja "$@"
fi
jobs=${KOLVEX_JOBS:-$(nproc)}
cmake --build "$build" --parallel "$jobs"
