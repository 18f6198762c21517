# Sourced by the end-to-end scripts that run a Windows program under Wine against the Linux
# matrix-sim: skips (exit 77) without a simulator in $linux_bin, gives the run a folder of its
# own ($work) and Wine's settings for $prefix, and stops the simulator ($sim) and removes the
# folder at the end.
if [ ! -x "$linux_bin/matrix-sim" ]; then
  echo "skipped: no $linux_bin/matrix-sim (build the default preset first)"
  exit 77
fi
work=$(mktemp -d)
sim=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
