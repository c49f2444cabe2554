#!/usr/bin/python3
"""An independent model of the program's scales: for every scale, root 0..11 and note 0..127 it
prints "scale root note snapped", where snapped is the note moved onto the scale by the nearest-degree
table and folded by octaves into 0..127. Before printing it checks the two tables against each other:
the degrees of each scale (from its pattern word) must map to themselves, and every target must be a
degree of the scale (or the root an octave up)."""
import sys

WORDS = [0xB5AB5AB5, 0xAD9AD9AD, 0xADAADAAD, 0xED6ED6ED, 0x95295295, 0xD36D36D3, 0xCDACDACD,
         0x9D29D29D, 0x99999999, 0x75575575, 0x8D18D18D, 0xCD9CD9CD, 0x73573573, 0xCB5CB5CB,
         0xD18D18D1, 0xD96D96D9, 0xA31A31A3, 0xA51A51A5, 0x73973973, 0x6DB6DB6D, 0x55555555,
         0xED6AD6AD, 0xFB5AB5AB, 0xFDAD5AD5, 0xFF6B56B5, 0xFFDAD5AD, 0xFFF6B56B, 0xFFFFFFFF]

TARGETS = """
0 2 2 4 4 5 7 7 9 9 9 11
0 2 2 3 3 5 7 7 8 8 11 11
0 2 2 3 3 5 7 7 9 9 9 11
0 2 2 3 3 5 6 7 9 9 10 10
0 2 2 4 4 4 7 7 9 9 9 9
0 1 1 4 4 4 6 7 9 9 10 10
0 2 2 3 3 3 6 7 9 9 9 11
0 2 2 3 4 4 7 7 9 9 9 9
0 0 3 3 4 4 7 7 8 8 11 11
0 2 2 4 4 5 6 6 8 10 10 10
0 2 2 3 3 3 7 7 8 8 12 12
0 2 2 3 3 3 6 7 8 8 11 11
0 1 1 4 4 5 6 6 8 10 10 10
0 1 1 3 3 3 6 7 8 10 10 10
0 0 4 4 4 4 6 7 7 11 11 11
0 0 3 3 4 4 6 7 9 9 10 10
0 1 1 5 5 5 7 7 8 8 12 12
0 2 2 2 5 5 7 7 8 8 12 12
0 1 1 4 4 5 6 6 8 8 11 11
0 2 2 3 3 5 6 6 8 9 9 11
0 2 2 4 4 4 6 6 8 10 10 10
0 2 2 3 3 5 7 7 9 9 10 10
0 1 1 3 3 5 7 7 8 10 10 10
0 2 2 4 4 4 6 7 9 9 9 11
0 2 2 4 4 5 7 7 9 9 10 10
0 2 2 3 3 5 7 7 8 10 10 10
0 1 1 3 3 5 6 6 8 10 10 10
0 1 2 3 4 5 6 7 8 9 10 11
"""


def degrees(word):
    return {j for j in range(12) if word >> j & 1}


def main():
    rows = [[int(x) for x in line.split()] for line in TARGETS.strip().splitlines()]
    assert len(rows) == len(WORDS) == 28
    for index, (word, row) in enumerate(zip(WORDS, rows)):
        inside = degrees(word)
        assert len(row) == 12, index
        for d in range(12):
            if d in inside:
                assert row[d] == d, (index, d)
            assert row[d] % 12 in inside, (index, d, row[d])
            assert abs(row[d] - d) <= 2, (index, d)
    out = []
    for index, row in enumerate(rows):
        for root in range(12):
            for note in range(128):
                degree = (note - root) % 12
                snapped = note + row[degree] - degree
                while snapped > 127:
                    snapped -= 12
                while snapped < 0:
                    snapped += 12
                assert (snapped - root) % 12 in degrees(WORDS[index])
                out.append("%d %d %d %d\n" % (index, root, note, snapped))
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
