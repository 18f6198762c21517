#!/usr/bin/env python3
"""Writes an EDID the device takes to OUT: a base block of version 1.3 whose preferred
timing is 1080p, named "TEST TV"; with --extension, followed by an empty CTA-861 block.
  make_edid.py OUT [--extension]"""
import sys

base = bytearray(128)
base[0:8] = bytes([0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00])
base[8], base[9], base[10], base[18], base[19], base[24] = 0x04, 0x43, 0x5A, 1, 3, 0x02
base[54:72] = bytes([0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58, 0x2C, 0x45, 0x00, 0, 0, 0, 0, 0, 0x1E])
base[72:90] = bytes([0, 0, 0, 0xFC, 0]) + b"TEST TV\n     "
blocks = [base]
if "--extension" in sys.argv[2:]:
    base[126] = 1
    blocks.append(bytearray([0x02, 0x03, 4, 0]) + bytearray(124))
for block in blocks:
    block[127] = -sum(block[:127]) % 256
with open(sys.argv[1], "wb") as out:
    out.write(b"".join(blocks))
