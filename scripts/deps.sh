#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests, the demo and the .deb package need
# (help2man makes the manual pages, lintian checks the package; chromium, node and npm run
# the web page's browser test; libmosquitto is matrix-server's MQTT client, mosquitto and its
# clients the broker of its tests, openssl the certificates of its TLS test; man-db reads the
# manual pages the package test checks; libfontconfig-dev the font configuration the window
# loads on a thread of its own; curl the README's requests to matrix-server; zsh reads the
# zsh completion the tests check; MinGW-w64 with posix threads, GoogleTest's sources and Wine
# build the Windows programs and run their tests; NSIS makes their installer, fonts-wine has
# the dialog font of the view's tests under Wine, xdotool, xwd and netpbm drive the window
# and take its screenshots there),
# and only when one is missing, so a second run costs nothing. `deps.sh fuzz` adds what the
# libFuzzer programs need.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev qt6-httpserver-dev qt6-websockets-dev
  xvfb xauth iproute2 vde2 fonts-wqy-microhei libxcb1-dev strace
  librsvg2-bin dpkg-dev desktop-file-utils help2man lintian systemd
  edid-decode chromium
  libmosquitto-dev mosquitto mosquitto-clients openssl man-db libfontconfig-dev curl zsh
  g++-mingw-w64-x86-64-posix googletest wine wine64
  nsis fonts-wine xdotool x11-apps netpbm
)
# Node and npm from Debian, unless a node of another origin (which carries its own npm) is there.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
