# Sourced by the end-to-end scripts that run a Windows program under Wine against the Linux
# matrix-sim: skips (exit 77) without a simulator in $linux_bin, gives the run a folder of its
# own ($work) and Wine's settings for $prefix, and at the end stops the simulator ($sim) and
# a Windows program left running in the background ($program), and removes the folder.
if [ ! -x "$linux_bin/matrix-sim" ]; then
  echo "skipped: no $linux_bin/matrix-sim (build the default preset first)"
  exit 77
fi
work=$(mktemp -d)
sim="" program=""
cleanup() {
  local pid
  for pid in $program $sim; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
