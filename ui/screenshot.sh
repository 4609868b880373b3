#!/bin/sh
# Takes the picture of the main dialog that the README shows: the dialog as it opens, with a
# remembered LIN folder, rendered offscreen (no display needed) into docs/dialog.png.
#
#   ui/screenshot.sh [BUILD_DIR]    (default: build; the dravenor target must be built)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
program="$build/bin/dravenor"
[ -x "$program" ] || { echo "screenshot.sh: $program not found; build the dravenor target" >&2; exit 1; }

# A settings folder of its own, so the picture does not show (or change) the user's folder.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/Calderwick"
printf '[lin_directory]\nDefault=/home/pat/bridge/lin\n' > "$config/Calderwick/velmora.conf"

mkdir -p "$root/docs"
XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config" QT_QPA_PLATFORM=offscreen \
  "$program" --screenshot "$root/docs/dialog.png"
echo "wrote $root/docs/dialog.png"
