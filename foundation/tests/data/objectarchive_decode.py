#!/usr/bin/env python3
"""Independent decoder of binary object archives, for the tests.

Usage: objectarchive_decode.py FILE [<|>]   ('<' little-endian, the default; '>' big-endian)

Prints one line per record. The test classes ArchiveTestNode and ArchiveTestLeaf hold an int32 and
one nested object; the data of other classes is printed as a byte count.
"""
import struct
import sys

NESTED = {"ArchiveTestNode", "ArchiveTestLeaf"}


class Decoder:
    def __init__(self, data, order):
        self.data, self.order, self.pos, self.classes, self.out = data, order, 0, {}, []

    def i32(self):
        (v,) = struct.unpack_from(self.order + "i", self.data, self.pos)
        self.pos += 4
        return v

    def i16(self):
        (v,) = struct.unpack_from(self.order + "h", self.data, self.pos)
        self.pos += 2
        return v

    def record(self, kind, at):
        n = self.i32()
        name = self.data[self.pos:self.pos + n - 1].decode("latin-1")
        self.pos += n
        version = self.i16()
        self.classes[at] = name
        self.out.append("%s %s %d @%d" % (kind, name, version, at))
        return name

    def obj(self, depth=0):
        at = self.pos
        tag = self.i32()
        if tag == 0:
            self.out.append("null")
            return
        if tag > 0:
            self.out.append("ref @%d" % tag)
            return
        while tag == -2:
            self.record("base", at)
            at = self.pos
            tag = self.i32()
        if tag == -1:
            name = self.record("class", at)
        else:
            offset = tag & 0x7FFFFFFF
            name = self.classes[offset]
            self.out.append("known @%d %s" % (offset, name))
        size_at = self.pos
        size = self.i32()
        self.out.append("object %s size %d @%d" % (name, size, size_at))
        end = self.pos + size
        if name in NESTED:
            self.out.append("int %d" % self.i32())
            self.obj(depth + 1)
        if self.pos != end:
            self.out.append("data %d" % (end - self.pos))
        self.pos = end


def main():
    data = open(sys.argv[1], "rb").read()
    order = sys.argv[2] if len(sys.argv) > 2 else "<"
    d = Decoder(data, order)
    while d.pos < len(data):
        d.obj()
    print("\n".join(d.out))


main()
