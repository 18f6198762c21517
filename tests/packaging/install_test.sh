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

# Every program tells the build's version (matrix-control without opening a window), and
# has a manual page that man reads, made from its --help. Neither the built nor the installed
# program has a run path: an empty entry would have the loader look in the working directory.
for program in "${programs[@]}"; do
  for binary in "$build/bin/$program" "$prefix/bin/$program"; do
    if readelf -d "$binary" | grep -Eq '\((RUN)?PATH\)'; then
      fail "$binary has a run path: $(readelf -d "$binary" | grep -E '\((RUN)?PATH\)')"
    fi
  done
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version | head -n 1) ||
    fail "$program --version failed"
  [ "$said" = "$program $version" ] || fail "$program --version says '$said', not '$program $version'"
  page="$prefix/share/man/man1/$program.1.gz"
  [ -f "$page" ] || continue
  if command -v man >/dev/null; then
    text=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>&1) || fail "man cannot read $page: $text"
  else
    text=$(zcat "$page")
  fi
  [[ $text == *"$program"*"--help"* ]] || fail "the manual page of $program lacks its --help"
  # help2man's sections, the help's Commands among them where the program has commands.
  sections=(OPTIONS)
  [[ $program == matrix-ctl || $program == matrix-fwpack ]] && sections+=(COMMANDS)
  for section in "${sections[@]}"; do
    zcat "$page" | grep -qx "\.SH $section" || fail "the manual page of $program has no $section section"
  done
done

# The shell completions parse, and the copyright file is in the machine-readable format.
completion="$prefix/share/bash-completion/completions/matrix-ctl"
[ ! -f "$completion" ] || bash -n "$completion" || fail "$completion does not parse"
zsh_completion="$prefix/share/zsh/vendor-completions/_matrix-ctl"
if [ -f "$zsh_completion" ] && command -v zsh >/dev/null; then
  zsh -n "$zsh_completion" || fail "$zsh_completion does not parse"
fi
copyright="$prefix/share/doc/matrix-control/copyright"
head -n 1 "$copyright" | grep -q '^Format: .*copyright-format/1.0/' || fail "$copyright is not machine-readable"
grep -q '^License: Expat$' "$copyright" || fail "$copyright names no licence"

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
