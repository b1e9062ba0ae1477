#!/usr/bin/env python3
"""Expected verification statistics for test_verify.cpp, computed independently.

Plain Python (no numpy): textbook formulas in 8-byte arithmetic for the correlations, the
rank statistics, RE and CE, the sign, means and cross-products tests; the normal and t
probabilities from the same Abramowitz and Stegun approximations the program uses; the
bootstrap draws from the Wichmann-Hill generator with its 4-byte sums emulated, so that the
resampled years are the program's. Writes verify_expected.h beside this script.

The band pairs put every t statistic (correlations, means, cross products) in the band
0.69 < |t| < 1 where the numerator of Paulson's approximation is negative: there the upper
tail is the larger part, 1 - Q(|z|), before the t statistic's 1 - p; the script checks that
each of their t statistics lies in that band.

Run: python3 tests/tavik_kernel/gen/gen_verify_expected.py
"""
import math
import os
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


# ---- probabilities (Abramowitz and Stegun 26.2.17 and 26.6.15) ----
def normal_upper(z):
    if -z * z / 2 < -124:
        return 0.0
    t = 1 / (1 + 0.2316419 * z)
    return 0.3989423 * math.exp(-z * z / 2) * t * (
        0.3193815 + t * (-0.3565638 + t * (1.781478 + t * (-1.821256 + t * 1.330274))))


def prob_z(z):
    return 2 * normal_upper(abs(z))


def paulson(t, df):
    """F = t squared on (1, df) degrees of freedom, as F >= 1 with its degrees of freedom:
    Paulson's numerator and denominator and the second degrees of freedom (A and S 26.6.15)."""
    x = t * t
    d1, d2 = 1.0, float(df)
    if x < 1:
        d1, d2, f = d2, d1, 1 / x
    else:
        f = x
    a, b = 2 / d1 / 9, 2 / d2 / 9
    return (1 - b) * f ** (1 / 3) - 1 + a, math.sqrt(abs(b * f ** (2 / 3) + a)), d2


def prob_t(t, df):
    x = t * t
    if float(df) * x == 0:
        return 1.0
    num, den, d2 = paulson(t, df)
    z = abs(num / den)
    if d2 <= 3:
        z = z * (1 + 0.08 * z ** 4 / d2 ** 3)
    p = normal_upper(z)
    if num < 0:  # F below its median: the upper tail is the larger part
        p = 1 - p
    return 1 - p if x < 1 else p


T_TESTS = []  # (t, degrees of freedom) of every t probability taken, for the band check


def prob_t_noted(t, df):
    T_TESTS.append((t, df))
    return prob_t(t, df)


def one_tailed(stat, p):
    return p / 2 if stat > 0 else 1.0


# ---- statistics ----
def mean(v):
    return sum(v) / len(v)


def pearson(x, y):
    mx, my = mean(x), mean(y)
    sxy = sum((a - mx) * (b - my) for a, b in zip(x, y))
    sxx = sum((a - mx) ** 2 for a in x)
    syy = sum((b - my) ** 2 for b in y)
    return sxy / math.sqrt(sxx * syy)


def median(v):
    s = sorted(v)
    n = len(s)
    return (s[(n - 1) // 2] + s[n // 2]) / 2


def biweight(v, c=9.0):
    """Tukey's biweight location (Newton steps from the median) and midvariance scale."""
    n = len(v)
    m = median(v)
    mad = median([abs(a - m) for a in v])
    if n <= 5:
        return m, 1.5 * mad
    loc = m
    while True:
        t = loc
        us = [(a - t) / (c * mad) for a in v]
        num = sum(u * (1 - u * u) ** 2 for u in us if abs(u) < 1)
        den = sum((1 - u * u) * (1 - 5 * u * u) for u in us if abs(u) < 1)
        loc = t + num / den * c * mad
        if abs(loc - t) <= 0.001:
            break
    a = b = 0.0
    for x in v:
        u = (x - loc) / (9 * mad)
        if abs(u) < 1:
            a += (x - loc) ** 2 * (1 - u * u) ** 4
            b += (1 - u * u) * (1 - 5 * u * u)
    return loc, math.sqrt(n * a / ((b - 1) * b))


def robust_r(x, y):
    _, sx = biweight(x)
    _, sy = biweight(y)
    _, sp = biweight([a / sx + b / sy for a, b in zip(x, y)])
    _, sm = biweight([a / sx - b / sy for a, b in zip(x, y)])
    return (sp * sp - sm * sm) / (sm * sm + sp * sp)


def midranks(v):
    return [sum(w < a for w in v) + (sum(w == a for w in v) + 1) / 2 for a in v]


def kendall_tau_b(x, y):
    n = len(x)
    conc = disc = tx = ty = 0
    for j in range(n):
        for k in range(j + 1, n):
            dx, dy = x[j] - x[k], y[j] - y[k]
            if dx * dy > 0:
                conc += 1
            elif dx * dy < 0:
                disc += 1
            else:
                tx += dx != 0
                ty += dy != 0
    px, py = conc + disc + tx, conc + disc + ty
    tau = (conc - disc) / math.sqrt(px * py)
    z = tau / math.sqrt((4 * n + 10) / (9 * n * (n - 1)))
    return tau, z


def variance(v):
    m = mean(v)
    return sum((a - m) ** 2 for a in v) / (len(v) - 1)


def re_ce(act, est, ref):
    sse = sum((a - e) ** 2 for a, e in zip(act, est))
    ss_ref = sum((a - ref) ** 2 for a in act)
    m = mean(act)
    ss_own = sum((a - m) ** 2 for a in act)
    re = 1 - sse / ss_ref if ss_ref > 0 else float("nan")
    ce = 1 - sse / ss_own if ss_own > 0 else float("nan")
    return re, ce


def wichmann_hill():
    s1, s2, s3 = 12848, 13079, 22085
    while True:
        s1, s2, s3 = 171 * s1 % 30269, 172 * s2 % 30307, 170 * s3 % 30323
        r = f32(f32(f32(s2 / 30307) + f32(s1 / 30269)) + f32(s3 / 30323))
        yield r - math.floor(r)


def bootstrap(act, est, ref):
    gen = wichmann_hill()
    n = len(act)
    res, ces = [], []
    for _ in range(301):
        idx = [int(f32(n * next(gen))) for _ in range(n)]
        re, ce = re_ce([act[j] for j in idx], [est[j] for j in idx], ref)
        res.append(re if math.isfinite(re) else -999.0)
        ces.append(ce if math.isfinite(ce) else -999.0)
    return sorted(res)[150], sorted(ces)[150]


def verify(act, est, ref):
    n = len(act)
    s = [0.0] * 19
    a_mean = mean(act)
    r = pearson(est, act)
    t = r / math.sqrt((1 - r * r) / (n - 2))
    s[0], s[1] = r, one_tailed(t, prob_t_noted(t, n - 2))
    rr = robust_r(est, act)
    t = rr / math.sqrt((1 - rr * rr) / (n - 2))
    s[2], s[3] = rr, one_tailed(t, prob_t_noted(t, n - 2))
    rs = pearson(midranks(act), midranks(est))
    t = rs * math.sqrt((n - 2) / ((1 - rs) * (1 + rs)))
    s[4], s[5] = rs, one_tailed(t, prob_t_noted(t, n - 2))
    s[6], s[7] = re_ce(act, est, ref)
    prods = [(e - a_mean) * (a - a_mean) for a, e in zip(act, est)]
    pos = [p for p in prods if p > 0]
    neg = [p for p in prods if p <= 0]
    h = 0.5 if len(neg) > len(pos) else -0.5
    z = (len(pos) + h - n / 2) / (math.sqrt(n) / 2)
    s[8], s[9], s[10] = len(pos), len(neg), one_tailed(z, prob_z(z))
    tau, z = kendall_tau_b(act, est)
    s[11], s[12] = tau, one_tailed(z, prob_z(z))
    e1, e2 = variance(act) / n, variance(est) / n
    t = (mean(act) - mean(est)) / math.sqrt(e1 + e2)
    df = (e1 + e2) ** 2 / (e1 * e1 / (n - 1) + e2 * e2 / (n - 1))
    s[13], s[14] = mean(act) - mean(est), prob_t_noted(t, int(df))
    if len(pos) >= 2 and len(neg) >= 2:
        d = mean(pos) - abs(mean(neg))
        t = d / math.sqrt(variance(pos) / len(pos) + variance(neg) / len(neg))
        s[15], s[16] = t, (1.0 if t < 0 else prob_t_noted(t, n - 2) / 2)
    else:
        s[15], s[16] = -999.0, -999.0  # no mean or variance of one sign: missing
    s[17], s[18] = bootstrap(act, est, ref)
    return s


# ---- the test series ----
ACTUAL = [0.412, -0.283, 1.105, 0.634, -0.917, 0.221, 0.634, -0.358, 1.472, -1.206,
          0.087, 0.775]
ESTIMATE = [0.305, 0.300, 0.842, 0.208, -0.655, 0.100, 0.391, 0.500, 0.968, -0.744,
            0.400, 0.512]
REF_MEAN = 0.15  # a calibration mean other than the series' own

# Pairs whose t statistics all lie in the band where Paulson's numerator is negative: twelve
# years (10 degrees of freedom), and seven years (5).
BAND_PAIRS = [
    (ACTUAL,
     [0.532, 1.398, 0.101, 1.176, 0.295, 0.014, 0.258, 0.069, 0.691, -0.275, 0.808, 0.497]),
    (ACTUAL[:7], [0.626, -0.66, 0.698, 0.135, -0.385, 0.455, -1.384]),
]


def in_band(t, df):
    """Whether F = t squared lies below its median in Paulson's approximation, with |t| < 1."""
    return abs(t) < 1 and paulson(t, df)[0] < 0


def main():
    act = [f32(v) for v in ACTUAL]
    est = [f32(v) for v in ESTIMATE]
    ref = f32(REF_MEAN)
    # Blocks change only the listing's year labels: one vector serves both layouts.
    stats = verify(act, est, ref)
    # The first five years alone (one block of five years).
    stats5 = verify(act[:5], est[:5], ref)
    band = []
    for a, e in BAND_PAIRS:
        del T_TESTS[:]
        band.append(verify([f32(v) for v in a], [f32(v) for v in e], ref))
        assert len(T_TESTS) == 5 and all(in_band(t, df) for t, df in T_TESTS), T_TESTS
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "verify_expected.h")
    with open(out, "w") as f:
        f.write("// Generated by gen_verify_expected.py: expected verification statistics.\n")
        f.write("#pragma once\n\n#include <array>\n\nnamespace verify_expected {\n\n")
        f.write("inline constexpr float kRefMean = %r;\n" % REF_MEAN)
        for name, vals in (("kActual", ACTUAL), ("kEstimate", ESTIMATE)):
            f.write("inline constexpr std::array<float, %d> %s = {%s};\n"
                    % (len(vals), name, ", ".join("%rf" % v for v in vals)))
        for name, vals in (("kStats", stats), ("kStatsFirstFive", stats5)):
            f.write("inline constexpr std::array<double, 19> %s = {\n" % name)
            for v in vals:
                f.write("    %.9g,\n" % v)
            f.write("};\n")
        f.write("\n// Pairs whose t statistics lie in 0.69 < |t| < 1, where Paulson's numerator is "
                "negative.\n")
        f.write("struct BandPair {\n  int n;\n  std::array<float, 12> actual, estimate;\n"
                "  std::array<double, 19> stats;\n};\n")
        f.write("inline constexpr std::array<BandPair, %d> kBandPairs = {{\n" % len(BAND_PAIRS))
        for (a, e), vals in zip(BAND_PAIRS, band):
            f.write("    {%d,\n" % len(a))
            for v in (a, e):
                f.write("     {%s},\n" % ", ".join("%rf" % x for x in v))
            f.write("     {%s}},\n" % ", ".join("%.9g" % x for x in vals))
        f.write("}};\n")
        f.write("\n}  // namespace verify_expected\n")


if __name__ == "__main__":
    main()
