#!/usr/bin/env python3
"""Writes streams_typed.txt: each typed value with its stored bytes in both byte orders, as packed by
Python's struct module. Columns: type, value (integers in decimal, floats as float.hex), little-endian
bytes, big-endian bytes. Booleans are stored as a 16-bit word holding 0 or 1."""
import struct

def as_float(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]

ROWS = [
    ('int8', 'b', [-128, -1, 0, 1, 127]),
    ('uint8', 'B', [0, 1, 0x80, 0xFF]),
    ('int16', 'h', [-32768, -2, 0, 0x1234, 32767]),
    ('uint16', 'H', [0, 0x1234, 0x8001, 0xFFFF]),
    ('int32', 'i', [-2**31, -2, 0, 0x01020304, 2**31 - 1]),
    ('uint32', 'I', [0, 0x01020304, 0x80000001, 0xFFFFFFFF]),
    ('int64', 'q', [-2**63, -2, 0, 0x0102030405060708, 2**63 - 1]),
    ('uint64', 'Q', [0, 0x0102030405060708, 0x8000000000000001, 2**64 - 1]),
    ('float', 'f', [0.0, -0.0, 1.5, as_float(3.14159), -as_float(1e-40), as_float(3.4e38), float('inf')]),
    ('double', 'd', [0.0, -0.0, 1.5, 3.141592653589793, -5e-324, 1.7976931348623157e308, float('-inf')]),
    ('bool', 'H', [0, 1]),
]

with open(__file__.replace('.py', '.txt'), 'w') as out:
    for name, code, values in ROWS:
        for v in values:
            text = v.hex() if isinstance(v, float) else str(v)
            out.write('%s %s %s %s\n' % (name, text, struct.pack('<' + code, v).hex(), struct.pack('>' + code, v).hex()))
