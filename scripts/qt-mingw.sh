#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (MinGW-w64) from Debian's own qt6-base source, with only what
# the window needs: Core, Gui, Widgets, Test (the view's tests) and the windows platform
# plugin. Debian ships no Qt for MinGW, so the window for Windows is built against this one.
#
# The result is installed into a cache outside the clone, keyed by the Qt version and this
# script's checksum, built once and reused; the script prints the install folder last.
#   scripts/qt-mingw.sh            build if missing, print the folder
#   scripts/qt-mingw.sh --path     print the folder only (empty and status 1 if not built)
# QT_MINGW_CACHE moves the cache (default ~/.cache/matrix-control); QT_MINGW_JOBS sets the
# build's parallelism (default: all cores).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
version=6.4.2
sum=$(sha256sum "$0" | cut -c1-12)
cache=${QT_MINGW_CACHE:-$HOME/.cache/matrix-control}
prefix=$cache/qt-mingw-$version-$sum
work=$cache/qt-mingw-work

if [ "${1:-}" = --path ]; then
  [ -f "$prefix/.complete" ] || exit 1
  echo "$prefix"; exit 0
fi
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

# A deb-src list of the build's own, of the same archive and suites as the machine's deb
# entries, used through apt options so the machine's own lists stay as they are.
apt_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && awk '
      function flush(  n, i, s) {
        if (deb && uri != "") { n = split(suites, s, " ")
          for (i = 1; i <= n; i++) printf "deb-src %s%s %s%s\n", signed, uri, s[i], comps }
        deb = 0; uri = suites = comps = signed = "" }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { $1 = ""; suites = $0 }
      /^Components:/ { $1 = ""; comps = $0 }
      /^Signed-By:/ { signed = "[signed-by=" $2 "] " }
      END { flush() }' "$f"
  done | grep -v -- '-security \|-updates ' | sort -u
}

mkdir -p "$work/apt/lists/partial" "$work/apt/parts"
apt_sources > "$work/apt/sources.list"
[ -s "$work/apt/sources.list" ] || { echo "qt-mingw: no Debian archive in /etc/apt/sources.list*" >&2; exit 1; }
apt_opts=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
          -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o APT::Sandbox::User=root)

src=$(ls -d "$work"/qt6-base-*/ 2>/dev/null | head -1 || true)
if [ -z "$src" ]; then
  apt-get "${apt_opts[@]}" -q update
  (cd "$work" && apt-get "${apt_opts[@]}" -q source "qt6-base")
  src=$(ls -d "$work"/qt6-base-*/ | head -1)
fi
case "$src" in
  */qt6-base-$version+*/) ;;
  *) echo "qt-mingw: expected the source of Qt $version, got $src" >&2; exit 1 ;;
esac

# Everything the window does not use is off; the bundled copies of zlib, libpng, PCRE2 and
# HarfBuzz are built in, since the MinGW sysroot has none of them. Debian's tarball has no
# wintab, hence no tablet events. Without Direct2D the DirectWrite 3 font database (an opt-in
# of Qt's) does not link: both go, the GDI font database with DirectWrite's engine stays.
features_off=(sql network dbus printsupport opengl vulkan concurrent xml
  tabletevent icu zstd jpeg gif freetype fontconfig pkg_config direct2d directwrite3 androiddeployqt)
flags=()
for f in "${features_off[@]}"; do flags+=("-DFEATURE_$f=OFF"); done

build=$work/build
rm -rf "$build"
cmake -G Ninja -S "$src" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -dumpmachine)/cmake" \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_widgets=ON -DFEATURE_testlib=ON -DFEATURE_accessibility=ON \
  -DINPUT_opengl=no \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
  "${flags[@]}"
cmake --build "$build" ${QT_MINGW_JOBS:+-j "$QT_MINGW_JOBS"}
cmake --install "$build"
# The licence texts of what ships: Qt's own, and those of the parts built into its DLLs.
mkdir -p "$prefix/licenses"
cp "$src"/LICENSES/LGPL-3.0-only.txt "$src"/LICENSES/GPL-3.0-only.txt "$prefix/licenses/"
for part in double-conversion pcre2 harfbuzz-ng libpng zlib md4c tinycbor blake2 sha3 rfc6234 easing icc; do
  for l in "$src/src/3rdparty/$part"/{LICEN,COPYING,*_LICENSE}*; do
    [ -f "$l" ] && cp "$l" "$prefix/licenses/$part-$(basename "$l")"
  done
done
touch "$prefix/.complete"
rm -rf "$build"
echo "$prefix"
