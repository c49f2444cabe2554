#!/usr/bin/env python3
"""Writes cp1252.txt: for every byte, what Python's codecs say about it.

Columns (hex): byte, its UTF-16LE code unit, its UTF-8 bytes, the byte of its upper-case and of its
lower-case form (the byte itself when the case form is not one character of the code page), and
"unassigned" when Python's cp1252 codec has no character for the byte; such bytes are given their
C1 control (Python's latin-1 codec), which is the program's own choice.
"""
import codecs, os

def case_byte(ch, form):
    other = form(ch)
    if len(other) != 1:
        return None
    try:
        return other.encode("cp1252")[0]
    except UnicodeEncodeError:
        return None

lines = []
for b in range(256):
    raw = bytes([b])
    try:
        ch = raw.decode("cp1252")
        note = ""
    except UnicodeDecodeError:
        ch = raw.decode("latin-1")
        note = " unassigned"
    unit = ch.encode("utf-16-le")
    assert len(unit) == 2
    upper = case_byte(ch, str.upper) if not note else None
    lower = case_byte(ch, str.lower) if not note else None
    lines.append("%02X %04X %s %02X %02X%s" % (
        b, int.from_bytes(unit, "little"), ch.encode("utf-8").hex().upper(),
        b if upper is None else upper, b if lower is None else lower, note))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "cp1252.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
