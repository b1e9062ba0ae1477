#!/usr/bin/env python3
"""Exact tail probabilities for the prob tests (mpmath, 30 digits).

Prints C++ table rows {kind, statistic, df1, df2, exact}: chi-square upper tail, two-tailed
Student t, two-tailed normal z and F upper tail, from the regularised incomplete gamma and
beta functions. Some statistics lie just below the median of their F form (chi-square 9.5 with
10 df, t 0.95 with 12 df, F 1.1 with (10, 2) df), where the larger tail is the answer. Run: python3 prob_exact.py
"""
import mpmath as mp

mp.mp.dps = 30


def chi2_upper(x, k):
    return mp.gammainc(mp.mpf(k) / 2, mp.mpf(x) / 2, mp.inf, regularized=True)


def t_two_tailed(t, v):
    t, v = mp.mpf(t), mp.mpf(v)
    return mp.betainc(v / 2, mp.mpf(1) / 2, 0, v / (v + t * t), regularized=True)


def z_two_tailed(z):
    return mp.erfc(abs(mp.mpf(z)) / mp.sqrt(2))


def f_upper(f, d1, d2):
    f, d1, d2 = mp.mpf(f), mp.mpf(d1), mp.mpf(d2)
    return mp.betainc(d2 / 2, d1 / 2, 0, d2 / (d2 + d1 * f), regularized=True)


CASES = (
    [(1, x, k, 0) for k, xs in [(1, [0.1, 0.5, 1.0, 3.84, 6.63]), (2, [0.3, 2.0, 5.99]),
                                (5, [1.0, 4.35, 11.07]), (10, [3.0, 9.34, 9.5, 18.307]),
                                (30, [20.0, 29.3, 43.77])] for x in xs]
    + [(2, t, v, 0) for v, ts in [(2, [0.5, 2.0, 4.3]), (5, [0.3, 1.0, 2.571]),
                                  (10, [0.5, 2.0, 2.228, 3.169]), (12, [0.95]),
                                  (30, [1.0, 2.042]),
                                  (100, [0.2, 1.984, 2.626])] for t in ts]
    + [(3, z, 0, 0) for z in [0.25, 1.0, 1.645, 1.96, 2.5758, 3.5]]
    + [(4, f, d1, d2) for d1, d2, fs in [(2, 20, [0.5, 3.0, 5.85]), (3, 10, [0.5, 3.71]),
                                         (1, 5, [0.2, 6.61]), (5, 2, [0.4, 19.3]),
                                         (4, 3, [0.7, 9.12]), (10, 2, [1.1]),
                                         (10, 50, [1.0, 2.7])]
       for f in fs]
)


def exact(kind, x, d1, d2):
    if kind == 1:
        return chi2_upper(x, d1)
    if kind == 2:
        return t_two_tailed(x, d1)
    if kind == 3:
        return z_two_tailed(x)
    return f_upper(x, d1, d2)


for kind, x, d1, d2 in CASES:
    print("    {%d, %sf, %d, %d, %s}," % (kind, repr(float(x)), d1, d2,
                                          mp.nstr(exact(kind, x, d1, d2), 10)))
