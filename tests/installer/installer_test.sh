#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of its own: a silent install puts the
# programs, the Start menu entry and the Add or Remove Programs entry in place for this user;
# the installed program starts and shows its window; the silent uninstall takes every file
# the install put there, its registry entry and its shortcut.
#   installer_test.sh SETUP.exe VERSION
set -euo pipefail
setup=$1 version=$2
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
cleanup() {
  local status=$?
  if [ $status -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
    shot=${TMPDIR:-/tmp}/installer-test-failure.png
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$shot" && echo "screen at the failure: $shot"
  fi
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The X server the window shows on, on the first free display number.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 display <&3 || fail "Xvfb did not start"
export DISPLAY=:$display

# A fresh prefix whose COM1-COM19 lead to paths that do not exist: Wine would map COM1 to the
# machine's own /dev/ttyS0, and the window lists and may open the ports.
wineboot -i >/dev/null 2>&1
for n in $(seq 1 19); do
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$work/no-port/COM$n" /f >/dev/null 2>&1
done
wineserver -k; wineserver -w

drive=$WINEPREFIX/drive_c
# Wine's own files aside, and the user's Temp, where the uninstaller runs a copy of itself
# (a running program cannot delete itself; Windows removes it at the next start).
files() { (cd "$drive" && find . -type f ! -path './windows/*' ! -path './users/*/Temp/*' | sort); }
before=$(files)

wine "$setup" /S
wineserver -w
dir=$(find "$drive/users" -type d -path '*/AppData/Local/Programs/matrix-control' | head -1)
[ -n "$dir" ] || fail "no install folder under the user's AppData\\Local\\Programs"
for f in matrix-control.exe matrix-ctl.exe matrix-fwpack.exe Qt6Widgets.dll platforms/qwindows.dll \
         libstdc++-6.dll licenses/matrix-control.txt uninstall.exe; do
  [ -f "$dir/$f" ] || fail "not installed: $f"
done
[ -n "$(find "$drive/users" -path '*/Start Menu/Programs/Selvane.lnk')" ] || fail "no Start menu entry"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\matrix-control'
wine reg query "$key" /v DisplayVersion 2>/dev/null | grep -q "REG_SZ *$version" ||
  fail "Add or Remove Programs has not version $version"

wine "$dir/matrix-ctl.exe" --version 2>/dev/null | grep -q "$version" || fail "matrix-ctl.exe --version"
(wine "$dir/matrix-control.exe" >/dev/null 2>&1 &)
timeout 60 bash -c 'until xdotool search --onlyvisible --name "^Selvane" >/dev/null 2>&1; do sleep 0.5; done' ||
  fail "the installed program showed no window"
wineserver -k; wineserver -w

wine "$dir/uninstall.exe" /S
wineserver -w
after=$(files)
left=$(comm -13 <(echo "$before") <(echo "$after"))
[ -z "$left" ] || fail "left behind by the uninstaller:"$'\n'"$left"
[ ! -d "$dir" ] || fail "the install folder is still there"
if wine reg query "$key" >/dev/null 2>&1; then fail "the Add or Remove Programs entry is still there"; fi
echo "installed, started and uninstalled cleanly"
