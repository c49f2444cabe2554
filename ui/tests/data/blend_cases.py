#!/usr/bin/env python3
"""Expected channel values of the bitmap blend, written independently of the C++ code.

Prints the rows of the table in ui/tests/physicaldrawdevice_test.cpp:
{kind, a, sa, s, d, expected}. kind 24: a source without alpha; kind 32: a premultiplied source
with its own alpha sa. Results above 255 (a source that is not premultiplied) saturate.
"""

CASES_24 = [  # (a, s, d)
    (0, 200, 100), (1, 255, 0), (128, 200, 100), (128, 0, 255), (254, 255, 255), (254, 10, 250),
    (255, 37, 220), (255, 0, 255),
]
CASES_32 = [  # (a, sa, s, d)
    (255, 0, 0, 123), (255, 0, 40, 100), (255, 255, 255, 0), (255, 255, 17, 200), (255, 128, 64, 200),
    (128, 255, 200, 100), (128, 128, 64, 255), (128, 0, 0, 255), (1, 255, 255, 255), (254, 254, 254, 254),
    (0, 255, 255, 200),
    # not premultiplied: these pass 255 before saturation
    (255, 0, 200, 100), (255, 100, 255, 255), (200, 0, 255, 255), (254, 1, 255, 255),
]


def blend24(a, s, d):
    if a == 255:
        return s
    return (a * s + (255 - a) * d) >> 8


def blend32(a, sa, s, d):
    if a == 255:
        v = ((d * (255 - sa)) >> 8) + s
    else:
        p = (65025 - sa * a) >> 8
        v = (a * s + p * d) >> 8
    return min(v, 255)


def main():
    for a, s, d in CASES_24:
        print("    {24, %d, 255, %d, %d, %d}," % (a, s, d, blend24(a, s, d)))
    for a, sa, s, d in CASES_32:
        print("    {32, %d, %d, %d, %d, %d}," % (a, sa, s, d, blend32(a, sa, s, d)))


if __name__ == "__main__":
    main()
