#!/usr/bin/env bash
# Every program answers the same way: -h and --help the same GNU help (a Usage line, an
# Options section listing -h, --help and --version) on standard output with status 0;
# --version its name and version; an unknown option one line and a hint to --help on standard
# error with status 2, before any window or link; a file it cannot read "PATH: reason" with
# status 1.
#   command_line_test.sh PROGRAM_PATH...
set -uo pipefail
status=0
fail() { echo "FAIL: $*"; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missing=$work/none

# The arguments that make each program read a file that is not there.
declare -A reads_missing=(
  [matrix-ctl]="edid info $missing"
  [matrix-fwpack]="info $missing"
  [matrix-server]="--config $missing"
  [matrix-sim]="--log $work/no-folder/sim.log"
)

for path in "$@"; do
  name=$(basename "$path")
  # No display and no port of this machine: a program that opened a window or a link would fail.
  run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM MATRIX_PORT_MAP="$work" timeout 20 "$path" "$@"; }
  help=$(run --help 2>"$work/err"); code=$?
  [ $code -eq 0 ] || fail "$name --help: status $code"
  [ -z "$(cat "$work/err")" ] || fail "$name --help wrote to standard error: $(cat "$work/err")"
  [ "$(run -h)" = "$help" ] || fail "$name -h differs from --help"
  [[ $help == "Usage: $name "* ]] || fail "$name --help does not begin 'Usage: $name': ${help%%$'\n'*}"
  grep -q '^Options:$' <<<"$help" || fail "$name --help has no Options section"
  for option in '-h, --help' '--version'; do
    grep -q -- "^  $option  " <<<"$help" || fail "$name --help does not list $option"
  done
  version=$(run --version); code=$?
  [ $code -eq 0 ] && [[ $version =~ ^$name\ [0-9]+\.[0-9]+ ]] || fail "$name --version: status $code, '$version'"

  for wrong in --verison -q; do
    out=$(run "$wrong" 2>"$work/err"); code=$?
    err=$(cat "$work/err")
    [ $code -eq 2 ] || fail "$name $wrong: status $code, not 2"
    [ -z "$out" ] || fail "$name $wrong wrote to standard output: $out"
    [ "$err" = "$name: unknown option $wrong"$'\n'"Try '$name --help' for more information." ] ||
      fail "$name $wrong says: $err"
  done

  [[ -v reads_missing[$name] ]] || continue
  read -ra args <<<"${reads_missing[$name]}"
  out=$(run "${args[@]}" 2>"$work/err"); code=$?
  [ $code -eq 1 ] || fail "$name ${args[*]}: status $code, not 1: $(cat "$work/err")"
  grep -q ": No such file or directory" "$work/err" || fail "$name ${args[*]} says: $(cat "$work/err")"
done
exit $status
