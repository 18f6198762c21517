#!/usr/bin/env bash
# Builds the Debian package from the built tree (no compiling: the tree is built before the
# tests run) and checks its control data and its files: name, version, architecture, a
# maintainer with an address, dependencies computed from the programs' libraries, exactly
# the installation's files under /usr, owned by root, a server unit systemd accepts that
# starts the packaged program, and no lintian error.
#   deb_test.sh BUILD_DIR VERSION SANITIZED(yes|no) PROGRAM...
set -euo pipefail
source "$(dirname "$0")/expected_files.sh"
build=$1 version=$2 sanitized=$3
shift 3
programs=("$@")
if [ "$sanitized" = yes ]; then
  echo "SKIP: this tree is built with sanitizers; the package is made from the optimised tree"
  exit 77
fi
skip_without cpack cmake
skip_without dpkg-deb dpkg
skip_without dpkg-shlibdeps dpkg-dev

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >cpack.log 2>&1) ||
  { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single .deb"; cat "$out/cpack.log"; exit 1; }
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = matrix-control ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer is not 'Name <address>': $maintainer"
[[ $maintainer != *@localhost* ]] || fail "Maintainer at localhost: $maintainer"
depends=$(field Depends)
needed=(libc6 libstdc++6)
[[ " ${programs[*]} " == *" matrix-control "* ]] && needed+=(libqt6widgets6)
for package in "${needed[@]}"; do
  [[ ", $depends," == *", $package "* ]] || fail "Depends lacks $package: $depends"
done
if [[ " ${programs[*]} " == *" matrix-ctl "* ]]; then
  [[ ", $(field Recommends)," == *", bash-completion,"* ]] || fail "Recommends lacks bash-completion: $(field Recommends)"
fi
# The description and the changelog tell of every program.
description=$(field Description)
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/matrix-control/changelog.gz | zcat)
for program in "${programs[@]}"; do
  [[ $description == *"$program"* ]] || fail "the description does not mention $program"
  [[ $changelog == *"$program"* ]] || fail "the changelog does not mention $program"
done

listing=$(dpkg-deb --contents "$deb")
if ! difference=$(diff <(expected_files "${programs[@]}" | sed 's|^|usr/|') \
                       <(awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' <<<"$listing" | sort)); then
  fail "packaged files differ from the expected ones (< missing, > unexpected):"
  echo "$difference"
fi
not_root=$(awk '$2 != "root/root"' <<<"$listing")
[ -z "$not_root" ] || fail "entries not owned by root: $not_root"

# The server's user unit starts the program where the package puts it, and systemd finds no
# fault in it. It is checked as a unit of the package's own tree (--root), where a user
# unit is read like a system one.
if [[ " ${programs[*]} " == *" matrix-server "* ]]; then
  tree="$out/tree"
  dpkg-deb -x "$deb" "$tree"
  unit="$tree/usr/lib/systemd/user/matrix-server.service"
  exec_start=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
  [ "$exec_start" = /usr/bin/matrix-server ] || fail "the unit's ExecStart names $exec_start, not /usr/bin/matrix-server"
  if command -v systemd-analyze >/dev/null; then
    mkdir -p "$tree/usr/lib/systemd/system"
    cp "$unit" "$tree/usr/lib/systemd/system/"
    said=$(systemd-analyze verify --man=no --recursive-errors=no --root="$tree" matrix-server.service 2>&1) ||
      fail "systemd-analyze verify refuses the unit: $said"
    [ -z "$said" ] || fail "systemd-analyze verify warns: $said"
  else
    echo "note: systemd-analyze is missing (Debian package systemd), the unit was not verified"
  fi
  # The unit's command as systemd runs it (%E: the user's configuration folder) starts the
  # packaged program, which listens; in a network namespace of its own, where its port is free.
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$out/config/matrix-server"
    printf '{"switchers": [{"name": "hall", "tcp": "127.0.0.1:8000"}]}\n' > "$out/config/matrix-server/server.json"
    command=$(sed -n 's/^ExecStart=//p' "$unit" | sed "s|%E|$out/config|g; s|^/usr/bin/|$tree/usr/bin/|")
    HOME="$out" unshare -n sh -c 'ip link set lo up; exec "$@"' unit $command >"$out/unit.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do grep -q 'listening on' "$out/unit.log" && break; sleep 0.1; done
    kill "$server" 2>/dev/null || true  # one that stopped by itself has said why in the log
    wait "$server" 2>/dev/null || true
    grep -q 'listening on' "$out/unit.log" ||
      fail "the unit's command did not start the server: $command"$'\n'"$(cat "$out/unit.log")"
  fi
fi

# Debian's own package checker finds no error (it is skipped where it is not installed).
# Its informational tags name no missing hardening either (fortified functions, bind-now).
if command -v lintian >/dev/null; then
  report=$(lintian -I --no-tag-display-limit "$deb" 2>/dev/null || true)
  errors=$(grep '^E: ' <<<"$report" || true)
  [ -z "$errors" ] || fail "lintian reports errors:"$'\n'"$errors"
  hardening=$(grep 'hardening' <<<"$report" || true)
  [ -z "$hardening" ] || fail "lintian reports missing hardening:"$'\n'"$hardening"
else
  echo "note: lintian is missing (Debian package lintian), the package was not checked by it"
fi
exit $status
