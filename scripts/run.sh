#!/usr/bin/env bash
# The main job: set up, build, and render every example report of examples/ into out/, each as a
# PDF, as a prepared-report file (.rpf) and as a web page (.html), plus the demo page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
kolvex="$build/cli/kolvex"
mkdir -p "$root/out"
"$kolvex" demo "$root/out"
# The build copies the definitions beside the example database it makes (build/examples/).
for definition in "$build"/examples/*.json; do
  name=$(basename "$definition" .json)
  "$kolvex" render "$definition" -o "$root/out/$name.pdf"
  "$kolvex" render "$definition" -o "$root/out/$name.rpf"
  "$kolvex" convert "$root/out/$name.rpf" "$root/out/$name.html"
  # The same pages as spreadsheets, numbers and dates as values.
  for sheet in xls xlsx; do
    "$kolvex" convert "$root/out/$name.rpf" "$root/out/$name.$sheet" --set Options=foFindValueCells
  done
  echo "out/$name.pdf, out/$name.rpf, out/$name.html, out/$name.xls, out/$name.xlsx"
done
# One document per order: the per-order invoice over every order, in worker processes.
"$kolvex" render "$build/examples/invoice.json" --each "SELECT id AS order_id FROM orders ORDER BY id" \
  -o "$root/out/invoices/invoice-{order_id}.pdf" --jobs "$(nproc)"
echo "out/invoices/invoice-N.pdf (one per order), out/invoices/manifest.jsonl"
echo "Open the PDFs in out/ with any PDF viewer and the .html files with a browser; '$kolvex info out/NAME.rpf' describes the prepared pages."
