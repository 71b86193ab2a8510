#!/usr/bin/env bash
# The main job: set up, build, and run the demo into out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
mkdir -p "$root/out"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "${BUILD_DIR:-$root/build}/cli/kolvex" demo "$root/out"
