#!/usr/bin/env python3
"""Reads and writes resource archives with struct and zlib alone, as an oracle for the tests.

decode FILE          prints one line per record: kind offset size unpacked name hex(content)
                     (folders and terminators with '-' for content), after a first line
                     "version V engine E count N"
build FILE VERSION   reads a spec from stdin, one entry a line: "path<TAB>hexcontent[<TAB>pack]";
                     writes an archive of that version (2 names the zlib engine, 3 has 64-bit fields)
"""
import struct
import sys
import zlib

HEADER = b"Orvantide Resource File\r\n"
CODES = {b"ORFF": 1, b"ORF2": 2, b"ORF3": 3}
ZLIB_ID = b"443752F15680439CAC5CB48A13A8D6DE"


def decode(path):
    data = open(path, "rb").read()
    assert data[:25] == HEADER, "header"
    version = CODES[data[-4:]]
    footer = 16 if version == 1 else 48
    engine = data[-footer:-footer + 32].rstrip(b"\0").decode() if version >= 2 else ""
    dsize, count, fsize = struct.unpack("<iii", data[-16:-4])
    assert fsize == footer
    pos = len(data) - footer - dsize
    wide = version == 3
    fmt = "<q" if wide else "<i"
    width = 8 if wide else 4
    print("version %d engine %s count %d" % (version, engine or "-", count))
    stack = [""]
    for _ in range(count):
        kind, = struct.unpack_from("<i", data, pos)
        pos += 4
        offset, = struct.unpack_from(fmt, data, pos)
        size, = struct.unpack_from(fmt, data, pos + width)
        pos += 2 * width
        unpacked = size
        if kind & 4:
            unpacked, = struct.unpack_from(fmt, data, pos)
            pos += width
        end = data.index(b"\0", pos)
        name = data[pos:end].decode("latin-1")
        pos = end + 1
        if kind & 1:
            if name == "..":
                stack.pop()
                print("%d %d %d %d .. -" % (kind, offset, size, unpacked))
                continue
            stack.append(stack[-1] + "/" + name)
            print("%d %d %d %d %s -" % (kind, offset, size, unpacked, stack[-1]))
            continue
        stored = data[offset:offset + size]
        content = zlib.decompress(stored) if kind & 4 else stored
        assert len(content) == unpacked
        print("%d %d %d %d %s %s" % (kind, offset, size, unpacked, stack[-1] + "/" + name, content.hex() or "-"))


def build(path, version):
    entries = []
    for line in sys.stdin.read().splitlines():
        if not line.strip():
            continue
        parts = line.split("\t")
        content = bytes.fromhex(parts[1]) if len(parts) > 1 and parts[1] != "-" else b""
        entries.append((parts[0].strip("/").split("/"), content, len(parts) > 2 and parts[2] == "pack"))
    wide = version == 3
    fmt = "<q" if wide else "<i"
    out = bytearray(HEADER)
    tree = {}
    for names, content, pack in entries:
        node = tree
        for folder in names[:-1]:
            node = node.setdefault((folder, True), {})
        stored = zlib.compress(content) if pack else content
        node[(names[-1], False)] = (len(out), stored, len(content), pack)
        out += stored
    directory = bytearray()
    count = 0

    def walk(node):
        nonlocal count
        for (name, is_folder), value in node.items():
            if is_folder:
                directory.extend(struct.pack("<i", 1) + struct.pack(fmt, 0) + struct.pack(fmt, 0) + name.encode("latin-1") + b"\0")
                count += 1
                walk(value)
                directory.extend(struct.pack("<i", 1) + struct.pack(fmt, 0) + struct.pack(fmt, 0) + b"..\0")
                count += 1
            else:
                offset, stored, unpacked, pack = value
                record = struct.pack("<i", 6 if pack else 2) + struct.pack(fmt, offset) + struct.pack(fmt, len(stored))
                if pack:
                    record += struct.pack(fmt, unpacked)
                directory.extend(record + name.encode("latin-1") + b"\0")
                count += 1

    walk(tree)
    out += directory
    if version >= 2:
        out += ZLIB_ID if any(p for _, _, p in entries) or version == 2 else b"\0" * 32
    footer = 16 if version == 1 else 48
    out += struct.pack("<iii", len(directory), count, footer) + {1: b"ORFF", 2: b"ORF2", 3: b"ORF3"}[version]
    open(path, "wb").write(out)


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        decode(sys.argv[2])
    else:
        build(sys.argv[2], int(sys.argv[3]))
