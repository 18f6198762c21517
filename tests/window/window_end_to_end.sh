#!/usr/bin/env bash
# matrix-control.exe under Wine, driven through its window with xdotool, against the Linux
# matrix-sim on COMn of the prefix (pinned by wine-session.sh to the path the simulator links
# to its pty): Connect on COMn, Status, on the Matrix page input 2 to output C, which the
# simulator must log, and on the EDID page a file chosen and downloaded, which the simulator
# must keep as it is. Run inside xvfb-run and wine-session.sh (scripts/test.sh does).
# Qt draws its controls inside the window, where xdotool sees none: a control is clicked at
# the centre of its place in the dialog template (its id's rectangle in dialog units, one
# fixed scale, as src/qt/view_units.h has it). A screenshot is kept when a step fails.
#   window_end_to_end.sh LINUX_BIN WINDOWS_BIN PREFIX N
# Exit 77: skipped.
set -uo pipefail
linux_bin=$1 windows_bin=$2 prefix=$3 n=$4
. "$(dirname "$0")/../wine/sim_run.sh"
shot=${TMPDIR:-/tmp}/window-end-to-end-failure.png
fail() {
  echo "FAILED: $*"
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$shot" && echo "screen at the failure: $shot"
  echo "--- matrix-sim:"; cat "$work/sim.log"
  exit 1
}
# until_in FILE PATTERN: the simulator's output (sim.log) or its frames (frames.log) show it,
# within a generous guard.
until_in() {
  for _ in $(seq 200); do grep -q "$2" "$work/$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

mkdir "$work/saved"
MATRIX_PORT_MAP=$prefix-ports "$linux_bin/matrix-sim" --tcp 127.0.0.1:0 --com "$n" --line-rate 0 \
  --log "$work/frames.log" --save-edid "$work/saved" >"$work/sim.log" 2>&1 &
sim=$!
until_in sim.log '^matrix-sim: ready' || fail "the simulator did not get ready"

wine "$windows_bin/matrix-control.exe" >"$work/window.log" 2>&1 &
program=$!
timeout 60 bash -c 'until xdotool search --onlyvisible --name "^Selvane" >/dev/null 2>&1; do sleep 0.5; done' ||
  fail "no window"
window=$(xdotool search --onlyvisible --name '^Selvane' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y: the window's client origin

# click [page] LEFT TOP RIGHT BOTTOM: the centre of a template rectangle (dialog units: 1.5
# pixels across, 1.625 down); `page` for a page's control, below the 14-unit title strip.
click() {
  local top_offset=0
  if [ "$1" = page ]; then top_offset=23; shift; fi
  xdotool mousemove $((X + ($1 + $3) * 3 / 4)) $((Y + top_offset + ($2 + $4) * 13 / 16)) click 1
  sleep 0.5
}

# General page: the port list {38, 60, 100, 74} holds COM1 ... COM19 in order.
click page 38 60 100 74
for _ in $(seq 2 "$n"); do xdotool key Down; done
xdotool key Return
click page 106 59 156 73                    # Connect
until_in frames.log 'serial rx frame' || fail "Connect on COM$n reached no simulator"
click page 420 138 480 154                  # Status: the state of each input and output
until_in frames.log 'serial rx frame: A5 5B 01 04 04' || fail "Status asked nothing on COM$n"
echo "ok: Connect on COM$n and Status"

click 190 0 235 14                          # the Matrix tab
click page 331 80 359 102                   # output C's input 2
until_in sim.log 'switch input 2 to output C' || fail "the simulator switched nothing"
echo "ok: input 2 to output C"

# The EDID page: Open, the chooser's file name field (where it puts the keyboard) takes the
# file's Windows path and Enter, then Download ("Set") to IN1, the row's first input. A
# base block with one extension: the simulator keeps exactly the file's 256 bytes.
"$(dirname "$0")/../wine/make_edid.py" "$work/display.BIN" --extension
click 145 0 190 14                          # the EDID tab
click page 114 93 134 109                   # Open
timeout 30 bash -c 'until xdotool search --onlyvisible --name "^Open$" >/dev/null 2>&1; do sleep 0.5; done' ||
  fail "Open showed no file chooser"
chooser=$(xdotool search --onlyvisible --name "^Open$" | head -1)
# Without a window manager the keyboard goes where the pointer is: to the chooser itself.
xdotool windowfocus --sync "$chooser"
xdotool type --delay 50 "Z:$work/display.BIN"
xdotool key Return
timeout 30 bash -c 'while xdotool search --onlyvisible --name "^Open$" >/dev/null 2>&1; do sleep 0.5; done' ||
  fail "the file chooser did not take the file"
click page 476 93 540 109                   # Download's Set
for _ in $(seq 200); do cmp -s "$work/display.BIN" "$work/saved/edid-1.bin" && break; sleep 0.1; done
cmp -s "$work/display.BIN" "$work/saved/edid-1.bin" || fail "the simulator kept no EDID equal to the file"
echo "ok: the EDID file downloaded to IN1"
