#!/usr/bin/env bash
# The headline table: `kolvex render` of the customer list against the hand-coded peers of the
# shared benchmark data, as whole processes in alternating runs (one round runs every program
# once, in turn), medians per program, the median of the per-round ratios to libharu, peak memory
# and file size.
#
#   bash bench/headline.sh [--rows "10000 100000 1000000"] [--rounds 7] [--peers-at 100000]
#                          [--kolvex PATH] (another build of the command, to compare builds)
#
# Needs a Release build in ./build (scripts/build.sh), the peers of ../shared/bench/peers built in
# /tmp/peers (built here when missing) and python3-reportlab for the ReportLab peer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shared=$(cd "$root/../shared" 2>/dev/null && pwd || true)
rows="10000 100000 1000000"
kolvex=$root/build/cli/kolvex
rounds=7
peers_at=100000
while [ $# -gt 0 ]; do
  case $1 in
    --rows) rows=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --peers-at) peers_at=$2; shift 2 ;;
    --kolvex) kolvex=$2; shift 2 ;;
    *) echo "headline.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
work=${HEADLINE_DIR:-/tmp/kolvex-headline}
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen
if [ ! -x /tmp/peers/libharu_list ]; then
  cmake -S "$shared/bench/peers/cpp" -B /tmp/peers -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build /tmp/peers >/dev/null
fi

# One run: "wall cpu peak_kib bytes" of the command, its output in $work/out.pdf.
run() {
  rm -f "$work/out.pdf"
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" ||
    { cat "$work/err.txt" >&2; exit 1; }
  end=$(date +%s%N)
  read -r user sys peak < "$work/time.txt"
  awk -v w=$((end - start)) -v u="$user" -v s="$sys" -v p="$peak" -v b="$(stat -c %s "$work/out.pdf")" \
    'BEGIN {printf "%.3f %.2f %d %d\n", w / 1e9, u + s, p, b}'
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

echo "| rows | program | wall s | cpu s | peak MiB | PDF MB | wall / libharu (paired) |"
echo "|---|---|---|---|---|---|---|"
for n in $rows; do
  db=$work/customers-$n.sqlite
  [ -f "$db" ] || "$root/build/bench/make_customers" "$n" --out "$db" >/dev/null
  names=("kolvex render (compressed)" "kolvex render (plain)" "libharu, hand-coded")
  commands=("$kolvex render $root/bench/render_customer_list.json --db $db -o $work/out.pdf"
            "$kolvex render $root/bench/render_customer_list.json --db $db -o $work/out.pdf --set CompressContent=false"
            "/tmp/peers/libharu_list $n $db $work/out.pdf")
  if [ "$n" = "$peers_at" ]; then
    if /usr/bin/python3 -c "import reportlab" 2>/dev/null; then
      names+=("ReportLab canvas")
      commands+=("/usr/bin/python3 $shared/bench/peers/reportlab_canvas.py --rows $n --db $db --out $work/out.pdf")
    fi
    names+=("QPdfWriter + QPainter")
    commands+=("/tmp/peers/qpdfwriter_list $n $db $work/out.pdf")
  fi
  count=${#names[@]}
  for ((i = 0; i < count; ++i)); do : > "$work/results-$i.txt"; done
  run ${commands[0]} >/dev/null # warm the file cache
  for ((r = 0; r < rounds; ++r)); do
    for ((i = 0; i < count; ++i)); do
      # shellcheck disable=SC2086
      run ${commands[$i]} >> "$work/results-$i.txt"
    done
  done
  harulines=$work/results-2.txt
  for ((i = 0; i < count; ++i)); do
    f=$work/results-$i.txt
    wall=$(cut -d' ' -f1 "$f" | median)
    cpu=$(cut -d' ' -f2 "$f" | median)
    peak=$(cut -d' ' -f3 "$f" | median | awk '{printf "%.0f", $1 / 1024}')
    size=$(cut -d' ' -f4 "$f" | median | awk '{printf "%.1f", $1 / 1e6}')
    ratio=$(paste -d' ' <(cut -d' ' -f1 "$f") <(cut -d' ' -f1 "$harulines") |
      awk '{printf "%.4f\n", $1 / $2}' | median | awk '{printf "%.3f", $1}')
    echo "| $n | ${names[$i]} | $wall | $cpu | $peak | $size | $ratio |"
  done
done
echo
echo "$rounds rounds; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
