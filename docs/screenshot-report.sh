#!/usr/bin/env bash
# Writes docs/report.png: the top of the HTML report of the bundled examples as headless chromium
# (Debian package chromium) draws it.
#   docs/screenshot-report.sh [BUILD-DIR]   (default build/; dravenor-report must be built there)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$root"
"$build/bin/dravenor-report" --lin-dir examples --player kestrel --output "$work/r.html"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --hide-scrollbars --window-size=1000,2400 \
  --screenshot="$root/docs/report.png" "file://$work/r.html" 2>/dev/null
echo "wrote $root/docs/report.png"
