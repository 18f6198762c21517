#!/usr/bin/env bash
# Fails, naming file, line and include, when a file under src/ includes from a folder its
# layer must not use. Includes are by folder ("link/hex_log.h"); a "../" include would hide
# the folder, so it fails too.
#   check_layers.sh [ROOT]    ROOT holds src/; the checkout by default
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/../.." && pwd)"}

# The folders each folder of src/ may include from: itself and the layers below it. A page
# (general, matrix, edid, firmware) never includes another page; the switcher's side sees
# the link and the platform only; the program assembles the pages; the driver runs the
# assembled program headless; the Qt view sits on top of the program's core; the test
# doubles stand on the platform, and nothing includes them; the programs' command-line
# convention stands on the platform too.
declare -A may_include=(
  [platform]="platform"
  [link]="link platform"
  [app]="app link platform"
  [general]="general app link platform"
  [matrix]="matrix app link platform"
  [edid]="edid app link platform"
  [firmware]="firmware app link platform"
  [program]="program general matrix edid firmware app link platform"
  [driver]="driver program general matrix edid firmware app link platform"
  [sim]="sim link platform"
  [testing]="testing platform"
  [cli]="cli platform"
  [qt]="qt cli program general matrix edid firmware app link platform"
)

status=0
for dir in "$root"/src/*/; do
  folder=$(basename "$dir")
  if [[ ! -v may_include[$folder] ]]; then
    echo "src/$folder: a folder without a layer; give it one in ${0##*/}"
    status=1
  fi
done

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
while IFS= read -r hit; do
  file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}; text=${rest#*:}
  [[ $text =~ $include ]] || continue
  header=${BASH_REMATCH[1]}
  relative=${file#"$root"/}
  folder=${relative#src/}; folder=${folder%%/*}
  if [[ $header == ../* || $header == */../* ]]; then
    echo "$relative:$line: #include \"$header\": include by folder, not by ../"
    status=1
    continue
  fi
  target=${header%%/*}
  [[ $header == */* && -v may_include[$target] ]] || continue
  allowed=" ${may_include[$folder]:-} "
  [[ $allowed == *" $target "* ]] && continue
  echo "$relative:$line: #include \"$header\": src/$folder may include only ${may_include[$folder]:-its own folder}"
  status=1
done < <(grep -rnE --include='*.h' --include='*.cpp' "$include" "$root/src" || true)
exit $status
