#!/usr/bin/env python3
"""An independent reader and rewriter of chunk archives (big-endian RIFF-style, no padding).

  chunkfile.py list FILE            prints "name class archlength" per entry, or "damaged"
  chunkfile.py interleave IN OUT    rewrites IN with odd-length unknown chunks around every entry
"""
import struct
import sys


def chunks(data):
    magic, size, form = struct.unpack_from('>4sI4s', data, 0)
    if magic != b'RIFF' or size + 12 != len(data):
        raise ValueError('bad form header')
    pos = 12
    while pos < len(data):
        ident, length = struct.unpack_from('>4sI', data, pos)
        if pos + 8 + length > len(data):
            raise ValueError('chunk past the end')
        yield ident, data[pos + 8:pos + 8 + length]
        pos += 8 + length
    return form


def entries(data):
    result = []
    pending = None
    for ident, body in chunks(data):
        if ident == b'ROOT':
            (n,) = struct.unpack_from('>I', body, 0)
            name = body[4:4 + n]
            (m,) = struct.unpack_from('>I', body, 4 + n)
            cls = body[8 + n:8 + n + m]
            if 8 + n + m != len(body):
                raise ValueError('ROOT length')
            pending = (name, cls)
        elif ident == b'ARCH':
            if pending is None:
                raise ValueError('ARCH without ROOT')
            result.append((pending[0], pending[1], body))
            pending = None
    return result


def chunk(ident, body):
    return ident + struct.pack('>I', len(body)) + body


def main():
    if sys.argv[1] == 'list':
        data = open(sys.argv[2], 'rb').read()
        try:
            for name, cls, body in entries(data):
                print(name.decode('latin-1'), cls.decode('latin-1'), len(body))
        except (ValueError, struct.error):
            print('damaged')
    elif sys.argv[1] == 'interleave':
        data = open(sys.argv[2], 'rb').read()
        body = chunk(b'JUNK', b'abc')
        for i, (name, cls, arch) in enumerate(entries(data)):
            root = struct.pack('>I', len(name)) + name + struct.pack('>I', len(cls)) + cls
            body += chunk(b'ROOT', root) + chunk(b'ARCH', arch) + chunk(b'NOTE', b'x' * (2 * i + 1))
        body += chunk(b'TAIL', b'')
        out = b'RIFF' + struct.pack('>I', len(body)) + b'ZEPH' + body
        open(sys.argv[3], 'wb').write(out)


if __name__ == '__main__':
    main()
