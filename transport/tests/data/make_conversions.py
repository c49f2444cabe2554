#!/usr/bin/env python3
"""Writes conversions.txt: time conversions between seconds, samples, frames and ticks, with the exact
results (Python's fractions, correctly rounded to a double) as the oracle.

Row: source code, source rate, target code, target rate, tempo, input, expected, allowed ulps.
Rates are units per second as a fraction "num/den" (0 for the musical code); the tempo is a float32
in quarter notes per minute (0 when no musical domain takes part). Numbers are hexadecimal floats.
A conversion that needs one rounding must match exactly; a chain of two roundings may differ by one
unit in the last place, a chain through ticks and samples by two.
"""
import random
import struct
from fractions import Fraction

random.seed(20240611)

def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]

LINEAR = {  # code: units per second
    1: Fraction(1), 2: Fraction(24), 3: Fraction(25), 4: Fraction(30000, 1001), 5: Fraction(30),
    6: Fraction(30000, 1001), 7: Fraction(30), 12: Fraction(24000, 1001), 13: Fraction(25000, 1001),
    14: Fraction(60000, 1001), 15: Fraction(60),
}
SAMPLE_RATES = [22050, 44100, 48000, 88200, 96000, 192000]
TEMPI = [f32(120.0), f32(97.3), f32(140.0), f32(60.0), f32(133.33)]

def inputs(whole):
    values = [0.5, 1.5, -0.25, 3600.0, 0.007, 1e-3, 86399.999, 12345.678]
    values += [random.uniform(-1e5, 1e5) for _ in range(6)]
    if whole:
        values += [float(random.randint(-10**7, 10**7)) for _ in range(6)]
    return values

def frac_str(r):
    return f"{r.numerator}/{r.denominator}"

rows = []

def add(src, srate, dst, drate, tempo, x, exact, ulps):
    rows.append(f"{src} {frac_str(srate)} {dst} {frac_str(drate)} {float(tempo).hex()} "
                f"{float(x).hex()} {float(exact).hex()} {ulps}")

def linear(src, srate, dst, drate, x):
    # Ratios where one side is 1 round once; the others twice.
    once = srate.denominator * drate.numerator == 1 or srate.numerator * drate.denominator == 1
    exact = Fraction(x) * drate / srate
    if not once and srate.denominator != 1 and float(x).is_integer() and abs(x) < 2**40:
        once = drate.denominator == 1 and drate.numerator == 1
    add(src, srate, dst, drate, 0.0, x, exact, 0 if once else 1)

for rate in SAMPLE_RATES:
    r = Fraction(rate)
    for x in inputs(False):
        linear(1, Fraction(1), 10, r, x)
    for x in inputs(True):
        linear(10, r, 1, Fraction(1), x)
    for code in (3, 4, 14):
        for x in inputs(True)[:6]:
            linear(10, r, code, LINEAR[code], x)

for code, rate in LINEAR.items():
    if code == 1:
        continue
    for x in inputs(False):
        linear(1, Fraction(1), code, rate, x)
    for x in inputs(True):
        linear(code, rate, 1, Fraction(1), x)

for tempo in TEMPI:
    t = Fraction(tempo)
    for x in inputs(False):
        add(1, Fraction(1), 0, Fraction(0), tempo, x, Fraction(x) * t * 8, 0)     # seconds to ticks
    for x in inputs(True):
        add(0, Fraction(0), 1, Fraction(1), tempo, x, Fraction(x) / (t * 8), 0)   # ticks to seconds
    for x in inputs(True)[:8]:
        add(10, Fraction(48000), 0, Fraction(0), tempo, x, Fraction(x) / 48000 * t * 8, 2)
        add(0, Fraction(0), 10, Fraction(44100), tempo, x, Fraction(x) / (t * 8) * 44100, 2)

with open(__file__.replace('make_conversions.py', 'conversions.txt'), 'w') as out:
    out.write("# made by make_conversions.py; see there for the columns\n")
    out.write("\n".join(rows) + "\n")
