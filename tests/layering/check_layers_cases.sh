#!/usr/bin/env bash
# Runs check_layers.sh on one small tree per case and compares its verdict: a file at a path
# with one include line either passes, or fails with the given message start.
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# case FILE LINE EXPECTED: EXPECTED is "ok" or the start of the line the check must print.
case_() {
  local file=$1 text=$2 expected=$3 tree output status
  tree=$(mktemp -d "$work/tree.XXXX")
  mkdir -p "$tree/$(dirname "$file")"
  printf '#pragma once\n%s\n' "$text" >"$tree/$file"
  output=$("$check" "$tree" 2>&1); status=$?
  if [[ $expected == ok ]]; then
    [[ $status -eq 0 && -z $output ]] && return
  else
    [[ $status -eq 1 && $output == "$expected"* ]] && return
  fi
  echo "FAIL: $file with '$text': expected '$expected', got status $status: $output"
  failures=$((failures + 1))
}

# Includes downwards, into the own folder, and lines that only look like includes.
case_ src/link/frame.cpp     '#include "platform/window.h"'          ok
case_ src/general/page.cpp   '#include "general/general_ids.h"'      ok
case_ src/matrix/page.h      '  #  include "app/page.h"'             ok
case_ src/sim/device.cpp     '#include "link/command_frame.h"'       ok
case_ src/testing/trace.cpp  '#include "platform/trace_sink.h"'     ok
case_ src/qt/view.cpp        '#include "firmware/firmware_page.h"'   ok
case_ src/app/main_dlg.cpp   '// #include "general/general_page.h"'  ok
case_ src/app/main_dlg.cpp   '#include <link/app_state.h>'           ok
case_ src/qt/view.cpp        '#include "QtWidgets/QWidget"'          ok
case_ src/program/program.h  '#include "general/net_config_dlg.h"'  ok

# Includes upwards, sideways between pages, and around the rule.
case_ src/link/discovery.h   '#include "app/dialog_boxes.h"' \
  'src/link/discovery.h:2: #include "app/dialog_boxes.h": src/link may include only link platform'
case_ src/platform/window.cpp '#include "qt/window_view.h"' \
  'src/platform/window.cpp:2: #include "qt/window_view.h"'
case_ src/general/page.cpp   '#include "matrix/matrix_page.h"' \
  'src/general/page.cpp:2: #include "matrix/matrix_page.h"'
case_ src/sim/device.cpp     '#include "app/app_context.h"' \
  'src/sim/device.cpp:2: #include "app/app_context.h"'
case_ src/app/main_dlg.cpp   '#include "sim/matrix_device.h"' \
  'src/app/main_dlg.cpp:2: #include "sim/matrix_device.h"'
case_ src/qt/view.cpp        '#include "sim/sim_serial.h"' \
  'src/qt/view.cpp:2: #include "sim/sim_serial.h"'
case_ src/matrix/page.cpp    '#include "program/program.h"' \
  'src/matrix/page.cpp:2: #include "program/program.h"'
case_ src/program/program.h  '#include "qt/qt_event_loop.h"' \
  'src/program/program.h:2: #include "qt/qt_event_loop.h"'
case_ src/driver/driver.cpp  '#include "program/program.h"'  ok
case_ src/program/program.h  '#include "driver/driver.h"' \
  'src/program/program.h:2: #include "driver/driver.h"'
case_ src/driver/driver.cpp  '#include "qt/qt_event_loop.h"' \
  'src/driver/driver.cpp:2: #include "qt/qt_event_loop.h"'
case_ src/app/box_dlg.cpp    '#include "testing/trace.h"' \
  'src/app/box_dlg.cpp:2: #include "testing/trace.h"'
case_ src/link/frame.cpp     '#include "../app/page.h"' \
  'src/link/frame.cpp:2: #include "../app/page.h": include by folder, not by ../'
case_ src/extra/thing.cpp    '#include "platform/window.h"' \
  'src/extra: a folder without a layer'

[[ $failures -eq 0 ]]
