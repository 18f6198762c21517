#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks it as a desktop would use it:
# exactly the expected files, the command-line tools telling the build's version, and a menu
# entry whose Exec and Icon name what was installed, the icon's PNGs of the size their
# folder says.
#   install_test.sh BUILD_DIR VERSION PROGRAM...
set -euo pipefail
source "$(dirname "$0")/expected_files.sh"
build=$1 version=$2
shift 2
programs=("$@")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
if ! difference=$(diff <(expected_files "${programs[@]}") <(cd "$prefix" && find . -type f -printf '%P\n' | sort)); then
  fail "installed files differ from the expected ones (< missing, > unexpected):"
  echo "$difference"
fi

# The tools that take --version; matrix-fwpack and matrix-ctl join once they do.
for program in matrix-sim matrix-fwpack; do
  said=$("$prefix/bin/$program" --version | head -n 1) || fail "$program --version failed"
  [ "$said" = "$program $version" ] || fail "$program --version says '$said', not '$program $version'"
done

entry="$prefix/share/applications/matrix-control.desktop"
if [ -f "$entry" ]; then
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$prefix/bin/$exec_program" ] || fail "Exec=$exec_program is not an installed program"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable SVG"
  for size in "${icon_sizes[@]}"; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ -f "$png" ] || { fail "Icon=$icon has no ${size}x${size} PNG"; continue; }
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "${width}x${height}" = "${size}x${size}" ] || fail "$png is ${width}x${height}"
  done
fi
exit $status
