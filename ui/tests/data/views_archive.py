"""Reads the drawing values' object-archive records with struct alone, as a second opinion on the
byte layout; and makes a version-1 brush record out of a version-2 one."""

import struct
import sys


def record(data, name):
    """Version and payload of the record of the class `name` (the last one in the archive)."""
    at = data.rfind(name.encode() + b"\0")
    if at < 0:
        raise SystemExit("no record " + name)
    at += len(name) + 1
    version, size = struct.unpack_from("<Hi", data, at)
    payload = data[at + 6:at + 6 + size]
    if len(payload) != size or at + 6 + size != len(data):
        raise SystemExit("record size %d does not end the archive" % size)
    return version, at, payload


def color(payload, at=0):
    r, b, g = struct.unpack_from("<HHH", payload, at)
    return "red %04X green %04X blue %04X" % (r, g, b)


def decode(kind, path):
    data = open(path, "rb").read()
    if kind == "rect":
        _, _, p = record(data, "URect")
        t, l, b, r = struct.unpack("<iiii", p)
        print("left %d top %d right %d bottom %d" % (l, t, r, b))
    elif kind == "color":
        _, _, p = record(data, "UColor")
        print(color(p))
    elif kind == "brush":
        version, _, p = record(data, "UBrush")
        mode, pattern, alpha = struct.unpack_from("<hhf", p, 6)
        text = "v%d %s mode %d pattern %d alpha %g" % (version, color(p), mode, pattern, alpha)
        if version >= 2:
            text += " antialias %d" % struct.unpack_from("<h", p, 14)
        print(text)
    elif kind == "pen":
        _, _, p = record(data, "UPen")
        mode, style, width, factor, flag = struct.unpack_from("<hhifh", p, 6)
        print("%s mode %d style %d width %d factor %g flag %d" % (color(p), mode, style, width, factor, flag))
    elif kind == "polygon":
        _, _, p = record(data, "UPolygon")
        (count,) = struct.unpack_from("<i", p)
        values = struct.unpack_from("<%di" % count, p, 4)
        if 4 + 4 * count != len(p):
            raise SystemExit("polygon count %d does not fill the record" % count)
        print("count %d values %s" % (count, " ".join(str(v) for v in values)))
    elif kind == "buffer":
        _, _, p = record(data, "CmBuffer")
        capacity, length = struct.unpack_from("<II", p)
        block = p[8:]
        if len(block) != capacity:
            raise SystemExit("block of %d for capacity %d" % (len(block), capacity))
        print("capacity %d length %d bytes %s" % (capacity, length, block[:length].hex()))


def brush_v1(source, target):
    """The same archive as a version-1 writer would have made it: no antialias flag."""
    data = bytearray(open(source, "rb").read())
    version, at, payload = record(bytes(data), "UBrush")
    if version != 2:
        raise SystemExit("not a version-2 brush")
    struct.pack_into("<Hi", data, at, 1, len(payload) - 2)
    open(target, "wb").write(bytes(data[:-2]))


if sys.argv[1] == "decode":
    decode(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "brush-v1":
    brush_v1(sys.argv[2], sys.argv[3])
