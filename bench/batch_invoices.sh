#!/usr/bin/env bash
# Batch rendering: N one-page invoices (default 100,000) from a shop database generated like the
# example one with N orders, timed as documents per second for --jobs 1, for --jobs J (default:
# every core) and for 4 shards run as 4 processes at once, with the peak memory of each process;
# and the cost of a fresh `kolvex render` process per invoice, on the first 200 orders.
# Usage: bench/batch_invoices.sh [N] [J]   (after scripts/build.sh; writes into a scratch folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
kolvex="$build/cli/kolvex"
n=${1:-100000}
jobs=${2:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/kolvex-batch-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen SOURCE_DATE_EPOCH=1700000000
# The example shop with N orders instead of 300.
sed "s/FROM n WHERE id < 300)/FROM n WHERE id < $n)/" "$root/examples/shop.sql" | sqlite3 "$work/shop.sqlite"
cp "$root/examples/invoice.json" "$work/invoice.json"
each="SELECT id AS order_id FROM orders ORDER BY id"

# Every kolvex process notes its peak memory; a run reports the largest.
k() { /usr/bin/time -a -f "%M" -o "$work/rss" "$kolvex" "$@"; }

run() { # label, then the command; prints documents per second and the peak memory
  local label=$1
  shift
  rm -rf "$work/out" "$work/rss"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  local docs
  docs=$(find "$work/out" -name '*.pdf' | wc -l)
  awk -v l="$label" -v d="$docs" -v s="$start" -v e="$end" -v m="$(sort -n "$work/rss" | tail -1)" \
    'BEGIN { printf "%-28s %7d docs %8.2f s %9.0f docs/s  peak %6.1f MiB a process\n", l, d, e - s, d / (e - s), m / 1024 }'
}

run "--jobs 1" k render "$work/invoice.json" --each "$each" -o "$work/out/i-{order_id}.pdf"
run "--jobs $jobs" k render "$work/invoice.json" --each "$each" -o "$work/out/i-{order_id}.pdf" --jobs "$jobs"
shards() {
  for s in 0 1 2 3; do
    k render "$work/invoice.json" --each "$each" -o "$work/out/i-{order_id}.pdf" --shard "$s/4" &
  done
  wait
}
run "4 shards, 4 processes" shards
fresh() {
  mkdir -p "$work/out"
  for id in $(seq 1 200); do
    k render "$work/invoice.json" --param "order_id=$id" -o "$work/out/i-$id.pdf"
  done
}
run "a process per invoice (200)" fresh
