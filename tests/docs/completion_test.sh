#!/usr/bin/env bash
# matrix-ctl's bash completion offers exactly the commands, group words and options that
# matrix-ctl's own --help lists, which it writes from the same command table: a command added
# to the table and missing from the completion fails here. The zsh completion offers what the
# bash one does (where zsh is installed).
#   completion_test.sh BIN_DIR BASH_COMPLETION ZSH_COMPLETION
set -euo pipefail
bin=$1 completion=$2 zsh_completion=$3
status=0
fail() { echo "FAIL: $*"; status=1; }

source "$completion"
# The words the completion offers after the words of "$@" (the last one being completed).
offered() {
  COMP_WORDS=(matrix-ctl "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _matrix_ctl
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort -u
}
# The terms of the rows of a section of a --help text.
rows() {
  awk -v title="$1:" '$0 == title { inside = 1; next } /^[^ ]/ { inside = 0 }
                      inside && /^  [^ ]/ { sub(/^  /, ""); sub(/   .*/, ""); print }'
}
# A row's command words: "edid set MODE --input N|all" -> "edid set".
command_words() { awk '{ w = ""; for (i = 1; i <= NF && $i ~ /^[a-z][a-z-]*$/; i++) w = w (w ? " " : "") $i; print w }'; }

help=$("$bin/matrix-ctl" --help)
commands=$(rows Commands <<<"$help" | command_words)
diff <(awk '{ print $1 }' <<<"$commands" | sort -u) <(offered "") ||
  fail "the commands offered (>) differ from matrix-ctl --help's (<)"
for group in $(awk 'NF > 1 { print $1 }' <<<"$commands" | sort -u); do
  diff <(awk -v g="$group" '$1 == g { print $2 }' <<<"$commands" | sort -u) <(offered "$group" "") ||
    fail "the $group words offered (>) differ from its commands' (<)"
done

# Every option of the help, offered before a command or after the command it belongs to.
all_offered=$(
  offered "-"
  while IFS= read -r words; do
    read -ra words <<<"$words"
    offered "${words[@]}" "-"
  done <<<"$commands"
)
diff <(rows Options <<<"$help" | grep -o -- '--\?[a-z][a-z-]*' | sort -u) <(sort -u <<<"$all_offered") ||
  fail "the options offered (>) differ from matrix-ctl --help's (<)"

# A command's arguments: route's input and output, the modes of edid set, an option's values.
[ "$(offered route "" | tr '\n' ' ')" = "1 2 3 4 " ] || fail "route IN offers $(offered route "")"
[ "$(offered route 2 "" | tr '\n' ' ')" = "A B C D " ] || fail "route IN OUT offers $(offered route 2 "")"
[ "$(offered edid set "" | wc -l)" -eq 16 ] || fail "edid set offers $(offered edid set "" | wc -l) modes"
[ "$(offered beep "" | tr '\n' ' ')" = "off on " ] || fail "beep offers $(offered beep "")"
[ "$(offered edid set 1 --input "" | tr '\n' ' ')" = "1 2 3 4 all " ] || fail "--input offers $(offered edid set 1 --input "")"
[ "$(offered --tcp 127.0.0.1 rou)" = route$'\n'routing ] || fail "rou after a link offers $(offered --tcp 127.0.0.1 rou)"

# zsh, with compadd and _files standing in for its completion system, offers the same words.
if command -v zsh >/dev/null; then
  zsh_offered() {
    zsh -c 'compadd() { [[ $1 == -- ]] && shift; print -l -- "$@"; }
            _files() { print FILE; }
            source =(sed "\$d" "$1")
            shift
            words=(matrix-ctl "$@")
            CURRENT=${#words}
            _matrix_ctl' zsh "$zsh_completion" "$@" | grep -v '^$' | sort -u
  }
  for line in "" "edid" "route" "route 2" "--tcp 127.0.0.1" "edid set" "edid set 1 --input" "beep" "-"; do
    read -ra words <<<"$line"
    current=""
    [ "$line" = "-" ] && { words=(); current="-"; }
    expected=$(offered "${words[@]}" "$current" | grep "^${current}" || true)
    got=$(zsh_offered "${words[@]}" "$current" | grep "^${current}" || true)
    [ "$got" = "$expected" ] || fail "zsh offers after '$line': $(echo $got), bash: $(echo $expected)"
  done
  [ "$(zsh_offered firmware upgrade "")" = FILE ] || fail "zsh offers no file to firmware upgrade"
fi
exit $status
