#!/usr/bin/env python3
"""Writes tavik's example reconstruction data (deterministic, synthetic values).

tree_indices.txt   12 tree-ring index series, 1801-1990, "data stored by series" layout:
                   a title line, then the values ten to a line under (10f6.2)
summer_pdsi.txt    4 gridded summer drought-index series, 1901-1990, same layout
"""
import random

rng = random.Random(1889)
first_pred, last_pred = 1801, 1990
first_dep, last_dep = 1901, 1990

# One shared summer moisture signal with some persistence, 1801-1990.
signal = {}
s = 0.0
for year in range(first_pred, last_pred + 1):
    s = 0.35 * s + rng.gauss(0.0, 1.0)
    signal[year] = s


def write_series(path, names, first, last, value_of):
    with open(path, "w") as f:
        for k, name in enumerate(names):
            f.write(name + "\n")
            values = [value_of(k, year) for year in range(first, last + 1)]
            for i in range(0, len(values), 10):
                f.write("".join(f"{v:6.2f}" for v in values[i:i + 10]) + "\n")


# Tree-ring indices: mean 1, a site-specific response to the signal, biological persistence.
response = [0.12 + 0.02 * k for k in range(12)]
state = [0.0] * 12


def tree_value(k, year):
    state[k] = 0.45 * state[k] + rng.gauss(0.0, 0.10)
    return max(0.05, 1.0 + response[k] * signal[year] + state[k])


write_series("tree_indices.txt", [f"Site {k + 1:2d} ring-width index" for k in range(12)],
             first_pred, last_pred, tree_value)

# Drought index at four grid points: the signal at different strengths plus local noise.
weight = [2.2, 1.8, 1.5, 1.1]
write_series("summer_pdsi.txt", [f"Grid point {k + 1} summer PDSI" for k in range(4)],
             first_dep, last_dep,
             lambda k, year: weight[k] * signal[year] + rng.gauss(0.0, 1.0))
