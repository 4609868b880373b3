#!/usr/bin/env bash
# Drives the Windows dialog under Wine and Xvfb as a person would: types the LIN folder (a copy
# of examples/, with two boards of "B. Sträter" beside it, one file in Latin-1 and one in UTF-8),
# the report file and the player kestrel, presses Generate Report, waits for "Done!" and presses
# OK, compares the report with dravenor-report.exe's for the same inputs; then types "B. Sträter"
# and a partner of 30 letters and checks that both boards counted; closes the dialog, checks the
# folder and the names in the registry, starts the dialog again and reads the folder and the
# names back through the clipboard.
#
#   win32/tests/drive_dialog.sh [BUILD_DIR] [--screenshot FILE]
#
# BUILD_DIR is the Windows build (default build-windows); its Wine prefix (BUILD_DIR/wine) is
# used, so nothing touches ~/.wine. With --screenshot the dialog of the second start, showing
# the remembered folder, is saved as a PNG. Every wait is bounded; a failing step says which.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-windows"
screenshot=
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot) screenshot=$2; shift 2 ;;
    *) build=$(cd "$1" && pwd); shift ;;
  esac
done

fail() {
  echo "drive_dialog: FAILED: $*" >&2
  # What was on the screen, to tell a box of the dialog's from a window that never came.
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "drive_dialog: window on the screen: $(xdotool getwindowname "$w" 2>/dev/null)" >&2
  done
  exit 1
}
step() { echo "drive_dialog: $*"; }

for tool in Xvfb openbox xdotool xclip xwd; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (./build.sh windows installs it)"
done
wine=$(command -v /usr/lib/wine/wine64 wine64 wine 2>/dev/null | head -n 1) || true
[ -n "$wine" ] || fail "Wine is not installed (./build.sh windows installs it)"
dialog="$build/bin/dravenor.exe"
cli="$build/bin/dravenor-report.exe"
[ -f "$dialog" ] && [ -f "$cli" ] || fail "$dialog or $cli not found: build the Windows programs first"

export WINEPREFIX="$build/wine" WINEDEBUG=-all
work=$(mktemp -d /tmp/dravenor-drive-XXXXXX)
xvfb_pid=
wm_pid=
dialog_pid=
cleanup() {
  [ -n "$dialog_pid" ] && kill "$dialog_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, on the first free number from 90.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.2; done
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
# A window manager gives the boxes the focus, as on a desktop; Wine draws the captions itself,
# as Windows does.
openbox >/dev/null 2>&1 &
wm_pid=$!
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 ||
  fail "the Wine prefix $WINEPREFIX cannot be set up"

# The first window named exactly $1, waited for at most $2 seconds.
find_window() {
  timeout "$2" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# Waits at most $1 seconds for the dialog's process to end.
wait_for_exit() {
  for _ in $(seq $(($1 * 5))); do
    kill -0 "$dialog_pid" 2>/dev/null || { wait "$dialog_pid" 2>/dev/null || true; dialog_pid=; return 0; }
    sleep 0.2
  done
  return 1
}

start_dialog() {
  "$wine" "$dialog" >/dev/null 2>&1 &
  dialog_pid=$!
  window=$(find_window dravenor 90) || true
  [ -n "$window" ] || fail "the window \"dravenor\" did not appear"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 1
}

key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# Types $1. xdotool types a letter beyond ASCII by lending it a key for a moment, which Wine may
# read only after the loan: such a letter is typed on its own, slowly.
type_text() {
  local LC_ALL=C.UTF-8 text=$1 run= c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [[ $c == [[:ascii:]] ]]; then
      run+=$c
      continue
    fi
    [ -z "$run" ] || xdotool type --delay 20 -- "$run"
    run=
    sleep 0.3
    xdotool type --delay 400 -- "$c"
    sleep 0.3
  done
  [ -z "$run" ] || xdotool type --delay 20 -- "$run"
  sleep 0.3
}
# The text of the field the focus is in, read through the clipboard.
field_text() {
  key End shift+Home ctrl+c
  timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true
}
# Types $1 into the field the focus is in, in place of its text, until the field holds it, at
# most three times (a letter beyond ASCII may still be lost on the way).
type_field() {
  local try
  for try in 1 2 3; do
    [ "$try" -eq 1 ] || step "the field held \"$(field_text)\": typing \"$1\" again"
    key End shift+Home
    type_text "$1"
    [ "$(field_text)" = "$1" ] && return 0
  done
  fail "the field holds \"$(field_text)\", not \"$1\""
}

cp -r "$root/examples" "$work/lin"
# One board each of B. Sträter (South) with a partner of 30 letters (North), 5 IMPs each: the
# older file spells the name in Latin-1, the newer in UTF-8.
partner="Maximilian Featherstonehaughes"
board() {
  printf 'vg|T,IMP Pairs,P,1,1,a,0,b,0|\nrs|3NS=|\nmp|5,|\n'
  printf 'qx|o1|pn|B. Str%b,tom,%s,vic|st||md|3S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,|rh||ah|Board 1|sv|o|' "$1" "$partner"
  printf 'mb|1N|mb|p|mb|3N|mb|p|mb|p|mb|p|\n'
}
board '\xe4ter' > "$work/lin/old.lin"
board '\xc3\xa4ter' > "$work/lin/new.lin"
folder=$(winepath -w "$work/lin" 2>/dev/null)
report="$folder\\dialog-report.txt"
"$wine" reg delete 'HKCU\Software\Calderwick' /f >/dev/null 2>&1 || true

step "start the dialog"
start_dialog
# The focus starts on Generate Report; the tab order is Quit, the folder, its Select..., the
# report file, its Select..., Export boards, the player.
step "type the folder, the report file and the player, press Generate Report"
key Tab Tab
type_text "$folder"
key Tab Tab
type_text "$report"
key Tab Tab Tab
type_text kestrel
key Return

done_box=$(find_window 'Done!' 120) || true
[ -n "$done_box" ] || fail "no \"Done!\" box after Generate Report"
step "\"Done!\" shown; press OK"
xdotool windowfocus --sync "$done_box" 2>/dev/null || true
key Return
sleep 1
xdotool search --onlyvisible --name '^Done!$' >/dev/null 2>&1 && fail "the \"Done!\" box did not close on OK"

step "compare the report with the command line's"
[ -f "$work/lin/dialog-report.txt" ] || fail "the dialog wrote no report at $report"
"$wine" "$cli" --lin-dir "$folder" --player kestrel --output "$folder\\cli-report.txt" 2>/dev/null ||
  fail "dravenor-report.exe failed"
cmp -s "$work/lin/dialog-report.txt" "$work/lin/cli-report.txt" ||
  fail "the dialog's report differs from dravenor-report.exe's"
head -c 22 "$work/lin/dialog-report.txt" | cmp -s - <(printf 'Stats for declaring:\r\n') ||
  fail "the report does not begin with its first line ended by CR LF"

# The focus is back on Generate Report; the report file is four Tabs on, Export boards two more
# and the player one more.
step "type another report file, tick Export boards, type the player B. Sträter and a partner of 30 letters"
xdotool windowfocus --sync "$window" 2>/dev/null || true
key Tab Tab Tab Tab
type_text "$folder\\names-report.txt"
key Tab Tab
key space
key Tab
type_field "B. Sträter"
key Tab
type_field "$partner"
key Return
done_box=$(find_window 'Done!' 120) || true
[ -n "$done_box" ] || fail "no \"Done!\" box after the second Generate Report"
xdotool windowfocus --sync "$done_box" 2>/dev/null || true
key Return
sleep 1
grep -qF "IMPS won total: 10.000000/2=5.000000" "$work/lin/names-report.txt" 2>/dev/null ||
  fail "the boards of B. Sträter in both spellings did not both count"
[ "$(wc -l < "$work/lin/names-report.csv" 2>/dev/null)" = 3 ] ||
  fail "Export boards wrote no names-report.csv of a header and the two boards"

step "close the dialog"
xdotool windowfocus --sync "$window" 2>/dev/null || true
key Escape
wait_for_exit 30 || fail "the dialog did not close on Escape"

step "the folder is in the registry"
stored=$("$wine" reg query 'HKCU\Software\Calderwick\velmora\lin_directory' 2>/dev/null | tr -d '\r') ||
  fail "the key HKCU\\Software\\Calderwick\\velmora\\lin_directory is missing"
grep -qF "REG_SZ    $folder" <<<"$stored" || fail "the registry holds no folder $folder: $stored"
names=$("$wine" reg query 'HKCU\Software\Calderwick\velmora' 2>/dev/null | tr -d '\r') ||
  fail "the key HKCU\\Software\\Calderwick\\velmora is missing"
grep -qF "partner_name    REG_SZ    $partner" <<<"$names" ||
  fail "the registry holds no partner $partner: $names"
grep -qF "export_boards    REG_DWORD    0x1" <<<"$names" ||
  fail "the registry does not remember Export boards: $names"

step "start again: the folder field shows the remembered folder"
start_dialog
if [ -n "$screenshot" ]; then
  mkdir -p "$(dirname "$screenshot")"
  xwd -id "$window" -silent > "$work/dialog.xwd" || fail "no picture of the dialog"
  convert "xwd:$work/dialog.xwd" "png:$screenshot" || fail "the picture could not be converted"
  step "wrote $screenshot"
fi
key Tab Tab
shown=$(field_text)
[ "$shown" = "$folder" ] || fail "the folder field shows \"$shown\", not \"$folder\""
key Tab Tab Tab Tab Tab
shown=$(field_text)
[ "$shown" = "B. Sträter" ] || fail "the player field shows \"$shown\", not \"B. Sträter\""
key Tab
shown=$(field_text)
[ "$shown" = "$partner" ] || fail "the partner field shows \"$shown\", not \"$partner\""
key Escape
wait_for_exit 30 || fail "the dialog did not close on Escape the second time"

step "passed"
