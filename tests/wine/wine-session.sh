#!/usr/bin/env bash
# Runs COMMAND (ctest, say) inside a Wine session of the Windows tests' own: the prefix
# PREFIX, made on first use, with COM1-COM19 pinned in its registry to PREFIX-ports/COMn,
# paths that do not exist until a test links one to a simulator's pty (Wine would otherwise
# map the machine's /dev/ttyS* to the first COM numbers). Its wineserver is started before
# COMMAND, with Wine's helper processes, and ended after it by its process id: helpers that a
# test's own wine started would hold that test's output pipe open and keep ctest waiting.
#   wine-session.sh PREFIX COMMAND [ARG]...
set -euo pipefail
prefix=$(realpath -m "$1")
shift
ports=$prefix-ports
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix" "$ports"

server=""
stop_server() {
  [ -n "$server" ] || return 0
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}
trap stop_server EXIT
start_server() {
  wineserver --foreground --persistent </dev/null >/dev/null 2>&1 &
  server=$!
  # The first program starts the helpers (services, the device manager that makes the COM
  # ports); their output goes nowhere.
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

pins="$prefix/ports.reg"
{
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
  for n in $(seq 1 19); do printf '"COM%d"="%s/COM%d"\r\n' "$n" "$ports" "$n"; done
  # The dialog font (Windows' Tahoma, as Wine ships it), in the prefix itself: else Wine finds
  # none and takes whatever the machine has, and the view's tests measure their captions in it.
  printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
  printf '"Tahoma (TrueType)"="tahoma.ttf"\r\n"Tahoma Bold (TrueType)"="tahomabd.ttf"\r\n'
  # No window manager runs on the tests' X server: Wine draws every window's frame itself,
  # else a window with a caption (a dialog) waits unpainted for a manager to take it.
  printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n'
} >"$pins.new"
if ! cmp -s "$pins.new" "$pins"; then
  # A new prefix, or pins that changed: write them, then start again so that the device
  # manager makes the ports from them.
  start_server
  wine reg import "$pins.new" </dev/null >/dev/null 2>&1
  stop_server
  mv "$pins.new" "$pins"
else
  rm -f "$pins.new"
fi
mkdir -p "$prefix/drive_c/windows/Fonts"
cp -u /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$prefix/drive_c/windows/Fonts/"
start_server

# No COM port of the program's range may lead anywhere but to the tests' own paths.
for n in $(seq 1 19); do
  target=$(readlink "$prefix/dosdevices/com$n" || true)
  if [ "$target" != "$ports/COM$n" ]; then
    echo "wine-session.sh: COM$n of $prefix leads to '${target:-nothing}', not $ports/COM$n" >&2
    exit 1
  fi
done

"$@"
