#!/bin/sh
# ctest's emulator for the Windows test programs: runs PROGRAM under Wine in the tests' own
# prefix (wine-session.sh prepares it and keeps its wineserver running around ctest).
#   wine-run.sh PREFIX PROGRAM.exe [ARG]...
prefix=$1
shift
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" exec wine "$@"
