#!/usr/bin/env bash
# Fails, naming file and line, when code outside the systems' own folders (posix/, win32/)
# asks which operating system it is built for: the build picks those folders instead.
#   check_system_seam.sh [ROOT]    ROOT holds src/, tools/ and tests/; the checkout by default
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/../.." && pwd)"}
system='^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__MINGW32__|__MINGW64__|_MSC_VER|__linux__|__unix__|__APPLE__|__CYGWIN__)\b'
hits=$(cd "$root" && grep -rnE --include='*.h' --include='*.cpp' "$system" src tools tests bench fuzz |
       grep -vE '^[^:]*/(posix|win32)/' || true)
if [ -n "$hits" ]; then
  echo "$hits" | sed 's/$/: an #if on the operating system outside posix\/ and win32\//'
  exit 1
fi
