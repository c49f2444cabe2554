#!/usr/bin/env python3
"""Reads link packets written back to back into a file and prints their fields, one line each."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
at = 0
while at < len(data):
    sync, typ, origin = struct.unpack_from("<HBB", data, at)
    kind = typ & 7
    if sync != 0x3EB8:
        print("bad sync at %d" % at)
        break
    if kind == 6:
        time, status, d1, d2, port = struct.unpack_from("<IBBBB", data, at + 4)
        print("midi running=%d origin=%d time=%d bytes=%02x %02x %02x port=%d"
              % ((typ >> 3) & 1, origin, time, status, d1, d2, port))
        at += 12
    elif kind == 7:
        hops, length, magic, target, source, code, four = struct.unpack_from("<IiIiIii", data, at + 4)
        payload = data[at + 32:at + 32 + length]
        print("message origin=%d hops=%d length=%d magic=%08x target=%d source=%08x code=%d word=%d payload=%s"
              % (origin, hops, length, magic, target, source, code, four, payload.hex()))
        at += 32 + length
    else:
        (value,) = struct.unpack_from("<I", data, at + 4)
        print("timing kind=%d running=%d command=%d scaled=%d origin=%d value=%d"
              % (kind, (typ >> 3) & 1, (typ >> 4) & 3, typ >> 7, origin, value))
        at += 8
