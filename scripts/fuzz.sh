#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/fuzz.cmake) with clang and address + undefined-behaviour
# sanitizers in build-fuzz, then either fuzzes each for a bounded time (default 60 seconds) from
# its seed folders in tests/fixtures/fuzz/, or with --replay runs each once on its seeds and stops.
# Usage: scripts/fuzz.sh [seconds] | scripts/fuzz.sh --replay
#   (KOLVEX_FUZZ_JOBS sets parallel fuzzing jobs per target, KOLVEX_JOBS the build's jobs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
replay=false
seconds=60
if [ "${1:-}" = "--replay" ]; then
  replay=true
elif [ -n "${1:-}" ]; then
  seconds=$1
fi
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DKOLVEX_FUZZ=ON -DKOLVEX_BUILD_TESTS=OFF -DKOLVEX_BUILD_BENCH=OFF >/dev/null
# Each line of the list: a target and its seed folders.
mapfile -t lines < "$build/fuzz-targets.txt"
targets=()
for line in "${lines[@]}"; do
  targets+=("${line%% *}")
done
cmake --build "$build" --target "${targets[@]}" -j"${KOLVEX_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# The system font library keeps one pattern alive until exit, and glib the thread-local blocks of
# the threads that compose PDF pages; nothing of ours is suppressed.
printf 'leak:libfontconfig\nleak:libglib-2.0\n' > "$build/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$build/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for line in "${lines[@]}"; do
  read -r target seeds <<< "$line"
  read -ra seeds <<< "$seeds"
  if $replay; then
    echo "== $target on its seeds"
    # -runs=0 executes every seed once and fuzzes nothing.
    log="$build/replay-$target.log"
    if (cd "$build" && "$build/tests/fuzz/$target" -runs=0 -rss_limit_mb=2048 -timeout=60 \
        "${seeds[@]}" > "$log" 2>&1); then
      tail -n 1 "$log"
    else
      cat "$log"
      echo "!! $target failed on a seed"
      status=1
    fi
    continue
  fi
  # New inputs go to a scratch corpus, so the checked-in seeds stay as they are.
  corpus="$build/corpus/${target%_fuzz}"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  if ! (cd "$build" && "$build/tests/fuzz/$target" "$corpus" "${seeds[@]}" \
      -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 ${KOLVEX_FUZZ_JOBS:+-jobs=$KOLVEX_FUZZ_JOBS -workers=$KOLVEX_FUZZ_JOBS}); then
    echo "!! $target found a failure (crash input in $build)"
    status=1
  fi
done
exit $status
