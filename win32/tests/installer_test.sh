#!/usr/bin/env bash
# Installs the Windows release as a user would, silently, into a fresh Wine prefix, and takes it
# away again:
#   1. setup /S /PATH=1 over a PATH of some 3000 characters: the files (those of the zip and the
#      uninstaller), the Start-menu shortcut, the entry of "Apps & features", the version
#      resources and manifests, the PATH with our folder appended; the installed
#      dravenor-report.exe on the installed examples writes the Linux build's report, its lines
#      ended by CR LF.
#   2. setup /S again, over it, without /PATH: the PATH keeps our folder once.
#   3. With remembered settings and a report of the user's in the folder, uninstall /S: nothing
#      of ours is left, the user's report and the settings stay, the PATH is as it was.
#   4. setup /S then uninstall /S /REMOVESETTINGS=1: the PATH was left alone, the settings go.
#
#   win32/tests/installer_test.sh SETUP.exe [LINUX_DRAVENOR_REPORT]
#
# The zip is looked for beside SETUP.exe; LINUX_DRAVENOR_REPORT defaults to build/bin/
# dravenor-report. The prefix is made in a temporary folder and removed at the end; no menu
# entry of the build machine's is made from the shortcut. Every wait is bounded.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 SETUP.exe [LINUX_DRAVENOR_REPORT]" >&2; exit 2; }
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
linux_report=${2:-$root/build/bin/dravenor-report}

fail() { echo "installer_test: FAILED: $*" >&2; exit 1; }
step() { echo "installer_test: $*"; }

[ -f "$setup" ] || fail "$setup not found (./build.sh windows-package makes it)"
[[ $(basename "$setup") =~ ^dravenor-(.+)-setup\.exe$ ]] || fail "$setup is not named dravenor-<version>-setup.exe"
version=${BASH_REMATCH[1]}
zip=${setup%-setup.exe}-windows.zip
[ -f "$zip" ] || fail "$zip not found beside the setup file"
[ -x "$linux_report" ] || fail "$linux_report not found: build the Linux programs first (./build.sh example)"
wine=$(command -v /usr/lib/wine/wine64 wine64 wine 2>/dev/null | head -n 1) || true
[ -n "$wine" ] || fail "Wine is not installed (./build.sh windows installs it)"
for tool in wrestool cmake; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (./build.sh windows installs it)"
done

work=$(mktemp -d /tmp/dravenor-setup-XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No Mono or Gecko asked for while the prefix is made, and no desktop entry of the build
# machine's made from the Start-menu shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
cleanup() {
  timeout 30 wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

run() { timeout 120 "$wine" "$@"; }
# The uninstaller runs from a copy of itself in the temporary folder, after the one started has
# ended: wait for every process of the prefix.
settle() { timeout 120 wineserver -w || fail "Wine's processes were still running after two minutes"; }
# The data of value $2 of key $1 (its default value when $2 is empty), as `reg query` shows it;
# fails when there is none.
reg_value() {
  local out
  if [ -n "$2" ]; then
    out=$(run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
  else
    out=$(run reg query "$1" /ve 2>/dev/null | tr -d '\r') || return 1
  fi
  sed -n "s/^    ${2:-(Default)}    REG_[A-Z_]*    //p" <<<"$out" | grep . || return 1
}
reg_key_exists() { run reg query "$1" >/dev/null 2>&1; }

step "make a fresh Wine prefix"
run wineboot --init >/dev/null 2>&1 || fail "wineboot could not make the prefix $WINEPREFIX"
settle
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
local_app_data=$(reg_value "$shell_folders" 'Local AppData') || fail "no Local AppData folder in the prefix"
programs_menu=$(reg_value "$shell_folders" 'Programs') || fail "no Start-menu folder in the prefix"
temp=$(reg_value 'HKCU\Environment' 'TEMP') || fail "no TEMP in the prefix"
instdir="$local_app_data\\Programs\\dravenor"
unix_instdir=$(winepath -u "$instdir" 2>/dev/null)
shortcut=$(winepath -u "$programs_menu\\dravenor.lnk" 2>/dev/null)
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\dravenor'
settings_key='HKCU\Software\Calderwick\velmora\lin_directory'

# A PATH longer than NSIS's own strings hold, in the type Windows gives it.
long_path=$(for i in $(seq 120); do printf 'C:\\tools\\a folder of tools %03d;' "$i"; done)'%USERPROFILE%\bin'
[ ${#long_path} -gt 3000 ] || fail "the PATH made for the test is too short"
run reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null 2>&1 ||
  fail "the PATH could not be set in the prefix"
settle

installed_tree() { (cd "$unix_instdir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
expected_tree() {
  { cmake -E tar tf "$zip" | sed -n "s|^dravenor-$version/||p" | grep -v -e '/$' -e '^$'; echo uninstall.exe; } |
    LC_ALL=C sort
}

step "1. setup /S /PATH=1"
run "$setup" /S /PATH=1 || fail "the setup file failed"
settle
[ -d "$unix_instdir" ] || fail "nothing installed in $instdir"
diff <(expected_tree) <(installed_tree) >"$work/tree.diff" ||
  fail "the installed files are not the zip's and the uninstaller: $(cat "$work/tree.diff")"
[ -f "$shortcut" ] || fail "no Start-menu shortcut $programs_menu\\dravenor.lnk"
tr -d '\0' <"$shortcut" | grep -qaF 'dravenor\bin\dravenor.exe' ||
  fail "the shortcut does not lead to bin\\dravenor.exe"

step "the entry in Apps & features"
for pair in "DisplayName=dravenor" "DisplayVersion=$version" "Publisher=Calderwick" \
            "InstallLocation=$instdir" "UninstallString=\"$instdir\\uninstall.exe\"" \
            "QuietUninstallString=\"$instdir\\uninstall.exe\" /S" \
            "DisplayIcon=$instdir\\bin\\dravenor.exe,0"; do
  got=$(reg_value "$uninstall_key" "${pair%%=*}") || fail "$uninstall_key has no ${pair%%=*}"
  [ "$got" = "${pair#*=}" ] || fail "$uninstall_key: ${pair%%=*} is \"$got\", not \"${pair#*=}\""
done
size=$(reg_value "$uninstall_key" EstimatedSize) || fail "$uninstall_key has no EstimatedSize"
[ $((size)) -ge 1000 ] || fail "EstimatedSize is $size KB"

step "version resources and manifests"
for exe in "$setup" "$unix_instdir/bin/dravenor.exe" "$unix_instdir/bin/dravenor-report.exe"; do
  # The resource's strings with their NULs taken out: each name, then its value.
  info=$(wrestool -x --raw -t16 "$exe" 2>/dev/null | tr -d '\0') || true
  for field in "ProductVersion$version" "FileVersion$version" CompanyNameCalderwick \
               ProductNamedravenor FileDescription; do
    grep -qaF "$field" <<<"$info" || fail "$(basename "$exe"): its version resource lacks $field"
  done
done
for exe in dravenor dravenor-report; do
  manifest=$(wrestool -x --raw -t24 "$unix_instdir/bin/$exe.exe" 2>/dev/null) || true
  for want in 'level="asInvoker"' Microsoft.Windows.Common-Controls '>true</dpiAware>'; do
    grep -qF "$want" <<<"$manifest" || fail "$exe.exe: its manifest lacks $want"
  done
done

step "the PATH holds our folder, appended"
got=$(reg_value 'HKCU\Environment' Path) || fail "no PATH after the setup"
[ "$got" = "$long_path;$instdir\\bin" ] || fail "the PATH is not the one before with our folder appended: ...${got: -100}"
run reg query 'HKCU\Environment' /v Path 2>/dev/null | grep -q 'REG_EXPAND_SZ' ||
  fail "the PATH is no longer REG_EXPAND_SZ"
step "the installed program on the installed examples writes the Linux build's report"
run "$instdir\\bin\\dravenor-report.exe" --lin-dir "$instdir\\examples" --player kestrel \
  --output "$(winepath -w "$work/report.txt")" 2>/dev/null || fail "the installed dravenor-report.exe failed"
"$linux_report" --lin-dir "$root/examples" --player kestrel --output - 2>/dev/null | sed 's/$/\r/' |
  cmp - "$work/report.txt" || fail "the report differs from the Linux build's (lines ended by CR LF)"

step "2. setup /S over it, without /PATH"
run "$setup" /S || fail "the setup file failed over the version installed"
settle
diff <(expected_tree) <(installed_tree) >"$work/tree.diff" ||
  fail "after the second setup the files differ: $(cat "$work/tree.diff")"
got=$(reg_value 'HKCU\Environment' Path) || fail "no PATH after the second setup"
[ "$got" = "$long_path;$instdir\\bin" ] || fail "after the second setup the PATH ends in ...${got: -100}"

step "3. uninstall /S, with settings remembered and a report of the user's in the folder"
run reg add "$settings_key" /ve /d 'C:\lin' /f >/dev/null 2>&1 || fail "could not write $settings_key"
printf 'mine\r\n' >"$unix_instdir/my-report.txt"
run "$unix_instdir/uninstall.exe" /S || fail "the uninstaller failed"
settle
left=$(cd "$unix_instdir" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||')
[ "$left" = my-report.txt ] || fail "the folder holds, besides the user's report: $(grep -v '^my-report.txt$' <<<"$left")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
! reg_key_exists "$uninstall_key" || fail "$uninstall_key is still there"
got=$(reg_value 'HKCU\Environment' Path) || fail "no PATH after the uninstaller"
[ "$got" = "$long_path" ] || fail "the PATH is not as it was before the setup: ...${got: -100}"
[ "$(reg_value "$settings_key" '')" = 'C:\lin' ] || fail "the remembered settings are gone"
# The uninstaller's copy of itself is gone from the temporary folder; NSIS leaves its folder.
leftover=$(find "$(winepath -u "$temp")" -type f 2>/dev/null)
[ -z "$leftover" ] || fail "files left in the temporary folder: $leftover"

step "4. setup /S, then uninstall /S /REMOVESETTINGS=1"
run "$setup" /S || fail "the setup file failed the second time"
settle
got=$(reg_value 'HKCU\Environment' Path) || fail "no PATH after setup without /PATH"
[ "$got" = "$long_path" ] || fail "setup without /PATH changed the PATH: ...${got: -100}"
! reg_value "$uninstall_key" PathEntry >/dev/null || fail "setup without /PATH recorded a PATH entry"
run "$unix_instdir/uninstall.exe" /S /REMOVESETTINGS=1 || fail "the uninstaller failed"
settle
! reg_key_exists 'HKCU\Software\Calderwick' || fail "the settings are still there after /REMOVESETTINGS=1"
left=$(cd "$unix_instdir" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||')
[ "$left" = my-report.txt ] || fail "the second uninstaller left: $(grep -v '^my-report.txt$' <<<"$left")"
[ "$(reg_value 'HKCU\Environment' Path)" = "$long_path" ] || fail "the PATH changed"

step "passed"
