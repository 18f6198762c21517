#!/usr/bin/env bash
# The menu entry passes the freedesktop validator.
#   desktop_entry_test.sh ENTRY
set -euo pipefail
source "$(dirname "$0")/expected_files.sh"
skip_without desktop-file-validate desktop-file-utils
# The validator exits 0 on hints and warnings too; only a clean report passes.
report=$(desktop-file-validate "$1" 2>&1) || { echo "$report"; exit 1; }
[ -z "$report" ] || { echo "$report"; exit 1; }
echo "valid: $1"
