#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a bounded time
# (default 60 seconds) from the seed corpora in tests/fixtures/fuzz/ whose folder name starts its
# name (surface/ seeds surface_fuzz and surfacepaint_fuzz).
# Usage: scripts/fuzz.sh [seconds]  (KOLVEX_FUZZ_JOBS sets parallel fuzzing jobs per target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DKOLVEX_FUZZ=ON -DKOLVEX_BUILD_TESTS=OFF -DKOLVEX_BUILD_BENCH=OFF >/dev/null
targets=()
for source in "$root"/tests/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# The system font library keeps one pattern alive until exit; nothing of ours is suppressed.
echo "leak:libfontconfig" > "$build/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$build/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  # New inputs go to a scratch corpus, so the checked-in seeds stay as they are.
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for dir in "$root"/tests/fixtures/fuzz/*/; do
    dir=${dir%/}
    case $name in "$(basename "$dir")"*) seeds+=("$dir") ;; esac
  done
  echo "== $target for ${seconds}s"
  if ! (cd "$build" && "$build/tests/fuzz/$target" "$corpus" "${seeds[@]}" \
      -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 ${KOLVEX_FUZZ_JOBS:+-jobs=$KOLVEX_FUZZ_JOBS -workers=$KOLVEX_FUZZ_JOBS}); then
    echo "!! $target found a failure (crash input in $build)"
    status=1
  fi
done
exit $status
