#!/usr/bin/env bash
# Renders app/icons/quintorel.svg into the PNG sizes the package installs in the hicolor theme
# (app/icons/quintorel-SIZE.png), for desktops that do not read SVG. Run after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh librsvg2-bin optipng
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" app/icons/quintorel.svg -o "app/icons/quintorel-$size.png"
  optipng -quiet -o7 -strip all "app/icons/quintorel-$size.png"
done
