#!/usr/bin/env python3
"""Writes the suite's small example data files (deterministic, synthetic values).

Dummy_XY_Coordinates.txt, Dummy_Reconstructions.txt  gridclip's default atlas files
example_series.txt                                    a series table for curvestab / curvefilt
example_tabbed.txt                                    a tab-delimited table for untabber
"""
import math
import random

rng = random.Random(1650)

# A coarse grid over western Europe: longitude -10..30, latitude 36..60, every 2.5 degrees.
points = [(lon / 2, lat / 2) for lat in range(72, 121, 5) for lon in range(-20, 61, 5)]
first_year, n_years = 1500, 513
# Each point's reconstruction starts later towards the east (fewer old trees there).
starts = [first_year + int(max(0.0, lon) * 6) for lon, _ in points]

with open("Dummy_XY_Coordinates.txt", "w") as f:
    f.write("   Longitude  Latitude\n")
    for lon, lat in points:
        f.write(f"{lon:10.2f}{lat:10.2f}\n")

# Values: a shared regional drought signal plus local noise, both with year-to-year memory.
regional = []
r = 0.0
for _ in range(n_years):
    r = 0.45 * r + rng.gauss(0.0, 1.6)
    regional.append(r)
local = [0.0] * len(points)
with open("Dummy_Reconstructions.txt", "w") as f:
    f.write("Synthetic JJA scPDSI reconstructions, one column per grid point\n")
    for k in range(n_years):
        year = first_year + k
        fields = []
        for i, (lon, lat) in enumerate(points):
            local[i] = 0.3 * local[i] + rng.gauss(0.0, 1.0)
            weight = 0.8 - 0.01 * abs(lat - 48.0)
            value = weight * regional[k] + local[i]
            fields.append(-99.999 if year < starts[i] else max(-9.0, min(9.0, value)))
        f.write(f"{year:5d}" + "".join(f"{v:8.3f}" for v in fields) + "\n")

# A series table: three tree-ring index series of different lengths, missing value -999.
names = ["year", "OakN", "PineS", "FirW"]
spans = [(1700, 1990), (1750, 2000), (1820, 2000)]
with open("example_series.txt", "w") as f:
    f.write(" ".join(names) + "\n")
    state = [0.0, 0.0, 0.0]
    for year in range(1700, 2001):
        row = [f"{year:5d}"]
        for j, (a, b) in enumerate(spans):
            state[j] = 0.5 * state[j] + rng.gauss(0.0, 0.15)
            trend = 0.2 * math.sin((year - a) / 40.0)
            v = 1.0 + state[j] + trend
            row.append(f"{v:9.3f}" if a <= year <= b else f"{-999.0:9.2f}")
        f.write(" ".join(row) + "\n")

# A tab-delimited table with one title line: year and four monthly temperatures.
with open("example_tabbed.txt", "w") as f:
    f.write("year\tJun\tJul\tAug\tSep\n")
    for year in range(1950, 2001):
        temps = [15.0 + 2.0 * m + rng.gauss(0.0, 1.1) for m in range(4)]
        f.write(str(year) + "".join(f"\t{t:.2f}" for t in temps) + "\n")
