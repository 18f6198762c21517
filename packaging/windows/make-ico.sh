#!/usr/bin/env bash
# Writes a Windows icon file holding the given PNG images as they are (the form Windows has
# read since Vista), each entry sized from the PNG's own header.
#   make-ico.sh OUT.ico IMAGE.png...
set -euo pipefail
out=$1
shift
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
be32_at() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
{
  le16 0; le16 1; le16 $#                       # reserved, type icon, count
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    width=$(be32_at "$png" 16) height=$(be32_at "$png" 20) size=$(stat -c %s "$png")
    # 256 and more is written as 0
    printf "\\x$(printf %02x $((width & 255)))\\x$(printf %02x $((height & 255)))"
    le16 0; le16 1; le16 32                     # no palette, reserved; one plane, 32 bits
    le32 "$size"; le32 "$offset"
    offset=$((offset + size))
  done
  cat "$@"
} > "$out"
