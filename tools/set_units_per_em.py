#!/usr/bin/env python3
"""Rewrite the unitsPerEm field of a TrueType font's 'head' table.

The demo's text layout expects ProFontWindows with 900 units per em, so that
every glyph's advance of 600 units is two thirds of the em: 20 pixels at
character size 30. Later builds of the font moved to 1200 units per em with the
same outlines. Only the 16-bit field and the checksums that cover it change;
every other byte of the file, the outlines included, stays as it was.

Usage: set_units_per_em.py SOURCE.ttf DEST.ttf [UNITS]   (UNITS defaults to 900)
"""
import struct
import sys

HEAD_UNITS_PER_EM_OFFSET = 18
HEAD_CHECKSUM_ADJUSTMENT_OFFSET = 8
CHECKSUM_MAGIC = 0xB1B0AFBA


def table_checksum(data):
    padded = data + b"\0" * (-len(data) % 4)
    total = 0
    for (word,) in struct.iter_unpack(">I", padded):
        total = (total + word) & 0xFFFFFFFF
    return total


def find_table(font, tag):
    num_tables = struct.unpack_from(">H", font, 4)[0]
    for index in range(num_tables):
        record = 12 + 16 * index
        if font[record:record + 4] == tag:
            offset, length = struct.unpack_from(">II", font, record + 8)
            return record, offset, length
    raise SystemExit("no %r table in the font" % tag.decode())


def set_units_per_em(font, units):
    font = bytearray(font)
    record, offset, length = find_table(font, b"head")
    struct.pack_into(">H", font, offset + HEAD_UNITS_PER_EM_OFFSET, units)
    # The head checksum is computed with checkSumAdjustment taken as zero.
    struct.pack_into(">I", font, offset + HEAD_CHECKSUM_ADJUSTMENT_OFFSET, 0)
    head_sum = table_checksum(bytes(font[offset:offset + length]))
    struct.pack_into(">I", font, record + 4, head_sum)
    adjustment = (CHECKSUM_MAGIC - table_checksum(bytes(font))) & 0xFFFFFFFF
    struct.pack_into(">I", font, offset + HEAD_CHECKSUM_ADJUSTMENT_OFFSET, adjustment)
    return bytes(font)


def main(argv):
    if len(argv) not in (3, 4):
        raise SystemExit(__doc__)
    units = int(argv[3]) if len(argv) == 4 else 900
    with open(argv[1], "rb") as source:
        font = source.read()
    with open(argv[2], "wb") as dest:
        dest.write(set_units_per_em(font, units))


if __name__ == "__main__":
    main(sys.argv)
