#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own: the window tests seen by a real X
# server. Exits 77 (skipped) with a message when xvfb-run is missing.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run missing: the tests on a virtual display are skipped"
  exit 77
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
