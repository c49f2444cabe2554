#!/usr/bin/env python3
"""Writes the cursor-file fixtures of cursors_test.cpp beside this script.

good.cur          one 32 x 32 image, hot spot (5, 7); the top-left pixel black, (1, 0) white,
                  (2, 0) inverted, every other pixel transparent
count0.cur        a directory of no images
offsetpast.cur    a 32 x 32 entry whose image offset lies past the end of the file
only16.cur        a single 16 x 16 image
shortdir.cur      a directory that claims five entries and holds one
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def image(side):
    header = struct.pack('<IiiHHIIiiII', 40, side, side * 2, 1, 1, 0, 0, 0, 0, 0, 0)
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    row_bytes = 4 if side == 32 else 4   # rows padded to 32 bits
    xor_rows = [bytearray(row_bytes) for _ in range(side)]
    and_rows = [bytearray(b'\xff' * row_bytes) for _ in range(side)]
    # Top row: black, white, inverted; the file keeps the bottom row first.
    top = 0
    and_rows[top][0] &= ~0x80 & 0xFF          # (0, 0) black: and 0 xor 0
    and_rows[top][0] &= ~0x40 & 0xFF          # (1, 0) white: and 0 xor 1
    xor_rows[top][0] |= 0x40
    xor_rows[top][0] |= 0x20                  # (2, 0) inverted: and 1 xor 1
    xor = b''.join(bytes(r) for r in reversed(xor_rows))
    and_ = b''.join(bytes(r) for r in reversed(and_rows))
    return header + palette + xor + and_


def cursor_file(entries, images, count=None):
    count = len(entries) if count is None else count
    out = struct.pack('<HHH', 0, 2, count)
    offset = 6 + 16 * len(entries)
    blobs = b''
    for (side, hot_x, hot_y, forced_offset), data in zip(entries, images):
        where = forced_offset if forced_offset is not None else offset + len(blobs)
        out += struct.pack('<BBBBHHII', side, side, 2, 0, hot_x, hot_y, len(data), where)
        blobs += data
    return out + blobs


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


write('good.cur', cursor_file([(32, 5, 7, None)], [image(32)]))
write('count0.cur', struct.pack('<HHH', 0, 2, 0))
write('offsetpast.cur', cursor_file([(32, 5, 7, 100000)], [image(32)]))
write('only16.cur', cursor_file([(16, 1, 1, None)], [image(16)]))
write('shortdir.cur', cursor_file([(16, 1, 1, None)], [image(16)], count=5)[:6 + 16])
