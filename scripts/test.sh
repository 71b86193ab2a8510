#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. --sanitize uses a separate address+undefined build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
if [ "${1:-}" = "--sanitize" ]; then
  export BUILD_DIR=${BUILD_DIR:-$root/build-asan}
  bash "$root/scripts/build.sh" -DKOLVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  export BUILD_DIR=${BUILD_DIR:-$root/build}
  bash "$root/scripts/build.sh"
fi
# A private print system for the printing tests, where it can be started.
if [ -f "$root/scripts/start-cups.sh" ]; then
  source "$root/scripts/start-cups.sh" || true
fi
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${KOLVEX_JOBS:-$(nproc)}" --timeout 600
