#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql postgresql libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libhpdf-dev python3-reportlab # the peers that the customer-list benchmark is timed against
  libfontconfig-dev fonts-liberation fonts-liberation2 fonts-dejavu-core
  poppler-utils qpdf python3 python3-xlrd python3-olefile sqlite3 libsqlite3-dev
  locales
  cups cups-client cups-bsd printer-driver-cups-pdf
  libdeflate-dev # page content compressed on the composing threads
  libharfbuzz-dev # font subsets for text beyond Windows-1252 in PDF
  libxlsxwriter-dev # the .xlsx workbook beside the BIFF8 one
  xvfb # window tests on a virtual display
  # outside readers for the export tests (never used at run time)
  python3-openpyxl python3-jsonschema python3-html5lib zbar-tools zint
  libreoffice-calc-nogui libreoffice-writer-nogui chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The suite runs a second time under a locale with a decimal comma (scripts/test.sh).
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the de_DE.UTF-8 locale"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
