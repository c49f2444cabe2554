#!/usr/bin/env python3
"""Writes the cursor fixtures of skinresources_test.cpp beside this script.

skincursor.cur        one 32 x 32 image, hot spot (3, 4), every pixel transparent but the top-left
skinhugeimage.cur     a 32 x 32 entry whose image size claims 2 GB
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def image():
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 0, 0, 0, 0, 0)
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    xor_rows = [bytearray(4) for _ in range(32)]
    and_rows = [bytearray(b'\xff' * 4) for _ in range(32)]
    and_rows[0][0] &= 0x7F                    # (0, 0) black
    # The file keeps the bottom row first.
    return header + palette + b''.join(bytes(r) for r in reversed(xor_rows)) + \
        b''.join(bytes(r) for r in reversed(and_rows))


def cursor_file(hot_x, hot_y, data, claimed_size=None):
    size = len(data) if claimed_size is None else claimed_size
    return struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', 32, 32, 2, 0, hot_x, hot_y, size, 22) + data


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


write('skincursor.cur', cursor_file(3, 4, image()))
write('skinhugeimage.cur', cursor_file(3, 4, image(), claimed_size=0x7FFFFFFF))
