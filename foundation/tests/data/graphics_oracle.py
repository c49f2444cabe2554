#!/usr/bin/env python3
"""Independent answers for the geometry and colour tests.

Usage:
  graphics_oracle.py clip FILE     lines "l t r b x1 y1 x2 y2" -> "ok x1 y1 x2 y2" or "no"
  graphics_oracle.py colors        for r, g, b on a 16-step grid: "r g b | hsv | hls"
  graphics_oracle.py setcolors     for h, a, b on a 16-step grid: "h a b | rgb from hsv | rgb from hls"
  graphics_oracle.py decode KIND FILE   the fields of a stored rect, point, color or brush
"""
import colorsys
import struct
import sys


def clip_code(rect, x, y):
    l, t, r, b = rect
    return (1 if y > b else 0) | (2 if y < t else 0) | (4 if x > r else 0) | (8 if x < l else 0)


def clip_line(rect, p, q):
    l, t, r, b = rect
    ca, cb = clip_code(rect, *p), clip_code(rect, *q)
    for _ in range(16):
        if ca == 0 and cb == 0:
            return True, p, q
        if ca & cb:
            return False, p, q
        vertical = p[0] == q[0]
        m = 0.0 if vertical else (q[1] - p[1]) / (q[0] - p[0])
        c = p[1] - m * p[0]
        first = ca != 0
        x, y = p if first else q
        code = ca if first else cb
        if code & 3:
            ny = b if code & 1 else t
            if not vertical:
                x = int((ny - c) / m)
            y = ny
        else:
            nx = r if code & 4 else l
            y = int(c + m * nx)
            x = nx
        if first:
            p, ca = (x, y), clip_code(rect, x, y)
        else:
            q, cb = (x, y), clip_code(rect, x, y)
    return ca == 0 and cb == 0, p, q


def clip(path):
    for line in open(path):
        v = [int(s) for s in line.split()]
        ok, p, q = clip_line(v[0:4], (v[4], v[5]), (v[6], v[7]))
        print("ok %d %d %d %d" % (p[0], p[1], q[0], q[1]) if ok else "no")


GRID = [i * 17 for i in range(16)]


def colors():
    for r in GRID:
        for g in GRID:
            for b in GRID:
                h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
                hh, ll, ss = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
                print("%d %d %d | %d %d %d | %d %d %d" % (r, g, b, int(h * 255), int(s * 255), int(v * 255),
                                                       int(hh * 255), int(ll * 255), int(ss * 255)))


def setcolors():
    for h in GRID:
        for a in GRID:
            for b in GRID:
                # The hue wheel of setHSV has 256 steps, that of setHLS 255.
                r1, g1, b1 = colorsys.hsv_to_rgb(h / 256, a / 255, b / 255)
                r2, g2, b2 = colorsys.hls_to_rgb(h / 255, a / 255, b / 255)
                print("%d %d %d | %d %d %d | %d %d %d" % (h, a, b, int(r1 * 255), int(g1 * 255), int(b1 * 255),
                                                       int(r2 * 255), int(g2 * 255), int(b2 * 255)))


def decode(kind, path):
    data = open(path, "rb").read()
    if kind == "rect":
        t, l, b, r = struct.unpack("<iiii", data)
        print("left %d top %d right %d bottom %d" % (l, t, r, b))
    elif kind == "point":
        print("x %d y %d" % struct.unpack("<ii", data))
    elif kind == "color":
        r, b, g = struct.unpack("<HHH", data)
        print("red %04X green %04X blue %04X" % (r, g, b))
    elif kind == "brush":
        r, b, g, mode, pattern, alpha, aa = struct.unpack("<HHHhhfh", data)
        print("red %04X green %04X blue %04X mode %d pattern %d alpha %g antialias %d" % (r, g, b, mode, pattern, alpha, aa))


if sys.argv[1] == "clip":
    clip(sys.argv[2])
elif sys.argv[1] == "colors":
    colors()
elif sys.argv[1] == "setcolors":
    setcolors()
else:
    decode(sys.argv[2], sys.argv[3])
