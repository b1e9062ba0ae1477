#!/usr/bin/env python3
"""Expected screening and regression results for test_screen.cpp, computed independently.

Plain Python in 8-byte arithmetic, no numpy: the predictors are standardised over the
calibration years (divisor N), the predictors whose correlation with a predictand is clearly
significant pass the screening (every correlation is checked to lie far from the 5 % bound,
so the program's probability approximation cannot decide otherwise), and the predictand is
regressed by ordinary least squares on all the passing predictors (normal equations of their
correlation matrix). With every component retained and entered, the principal-component
regression is that least-squares fit: the same reconstruction, R squared and standardised
coefficients. The standard errors follow the program's definition c * sum(V^2 / sqrt(lambda))
with the eigenvectors from a Jacobi rotation solver; the Durbin-Watson statistic comes from
the least-squares residuals. Writes screen_expected.h beside this script.

Run: python3 tests/tavik_kernel/gen/gen_screen_expected.py
"""
import math
import os
import struct

FIRST_YEAR, N_YEARS = 1901, 40
CAL_FIRST, N_CAL = 1911, 30
NX, NY = 6, 2


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def uniform(self):
        self.s = (1103515245 * self.s + 12345) % 2**31
        return self.s / 2**31

    def normal(self):
        return sum(self.uniform() for _ in range(12)) - 6.0


def data():
    g = Lcg(20240611)
    x = [[f32(10 + 2 * g.normal()) for _ in range(NX)] for _ in range(N_YEARS)]
    off = CAL_FIRST - FIRST_YEAR
    y = []
    for t in range(N_CAL):
        r = x[off + t]
        y1 = 0.8 * r[0] + 0.5 * r[1] - 0.6 * r[2] + 1.2 * g.normal()
        y2 = 0.9 * r[3] + 1.0 * g.normal()
        y.append([f32(50 + y1), f32(-3 + y2)])
    return x, y


def mean_sd(v):
    m = sum(v) / len(v)
    return m, math.sqrt(sum((a - m) ** 2 for a in v) / len(v))


def corr(a, b):
    ma, sa = mean_sd(a)
    mb, sb = mean_sd(b)
    return sum((p - ma) * (q - mb) for p, q in zip(a, b)) / len(a) / (sa * sb)


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c:
                f = m[r][c] / m[c][c]
                m[r] = [u - f * v for u, v in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def jacobi(a):
    n = len(a)
    a = [row[:] for row in a]
    v = [[float(i == j) for j in range(n)] for i in range(n)]
    for _ in range(100):
        off = sum(a[i][j] ** 2 for i in range(n) for j in range(n) if i != j)
        if off < 1e-30:
            break
        for p in range(n):
            for q in range(p + 1, n):
                if abs(a[p][q]) < 1e-300:
                    continue
                th = (a[q][q] - a[p][p]) / (2 * a[p][q])
                t = (1 if th >= 0 else -1) / (abs(th) + math.sqrt(th * th + 1))
                c = 1 / math.sqrt(t * t + 1)
                s = t * c
                for k in range(n):
                    akp, akq = a[k][p], a[k][q]
                    a[k][p], a[k][q] = c * akp - s * akq, s * akp + c * akq
                for k in range(n):
                    apk, aqk = a[p][k], a[q][k]
                    a[p][k], a[q][k] = c * apk - s * aqk, s * apk + c * aqk
                for k in range(n):
                    vkp, vkq = v[k][p], v[k][q]
                    v[k][p], v[k][q] = c * vkp - s * vkq, s * vkp + c * vkq
    return [a[i][i] for i in range(n)], v


def main():
    x, y = data()
    off = CAL_FIRST - FIRST_YEAR
    cal_cols = [[x[off + t][j] for t in range(N_CAL)] for j in range(NX)]
    ms = [mean_sd(c) for c in cal_cols]
    xs = [[(x[t][j] - ms[j][0]) / ms[j][1] for j in range(NX)] for t in range(N_YEARS)]
    crit_r = 0.361  # |r| of p = 0.05 (two tails) with 28 degrees of freedom
    results = []
    for i in range(NY):
        yc = [y[t][i] for t in range(N_CAL)]
        my, sy = mean_sd(yc)
        r = [corr(cal_cols[j], yc) for j in range(NX)]
        for j, rj in enumerate(r):
            assert abs(abs(rj) - crit_r) > 0.08, (i, j, rj)
        passed = [j for j in range(NX) if abs(r[j]) > crit_r]
        rxx = [[corr(cal_cols[a], cal_cols[b]) for b in passed] for a in passed]
        rxy = [r[j] for j in passed]
        beta = solve(rxx, rxy)
        r2 = sum(b * c for b, c in zip(beta, rxy))
        n = len(passed)
        c = math.sqrt((1 - r2) / (N_CAL - n - 1))
        if n == 1:
            se = [c]
        else:
            lam, v = jacobi(rxx)
            se = [c * sum(v[q][l] ** 2 / math.sqrt(lam[l]) for l in range(n)) for q in range(n)]
        # The step table: component l's correlation with the predictand is
        # v_l' rxy / sqrt(lambda_l); components enter by decreasing r squared.
        if n == 1:
            comp_r = [rxy[0]]
        else:
            comp_r = [sum(v[q][l] * rxy[q] for q in range(n)) / math.sqrt(lam[l])
                      for l in range(n)]
        steps, cum = [], 0.0
        for s, rl in enumerate(sorted(comp_r, key=lambda a: -a * a), start=1):
            cum += rl * rl
            adj = 1 - (1 - cum) * (N_CAL - 1) / (N_CAL - s - 1)
            adj_re = adj - (1 - adj) * s / (N_CAL + 1)
            aic = (N_CAL * math.log(1 - cum) + 2 * (s + 1)
                   + 2 * (s + 1) * (s + 2) / (N_CAL - s - 2))
            steps.append([abs(rl), rl * rl, cum, adj, adj_re, aic])
        recon = [sy * sum(b * xs[t][j] for b, j in zip(beta, passed)) + my
                 for t in range(N_YEARS)]
        res = [yc[t] - recon[off + t] for t in range(N_CAL)]
        dw = sum((res[t] - res[t - 1]) ** 2 for t in range(1, N_CAL)) / sum(e * e for e in res)
        results.append(dict(passed=[j + 1 for j in passed], r=rxy, beta=beta, se=se, r2=r2,
                            recon=recon, dw=dw, steps=steps))

    out = []
    out.append("// Generated by gen_screen_expected.py: do not edit.")
    out.append("#pragma once")
    out.append("#include <vector>")
    out.append("namespace screen_expected {")
    out.append(f"inline constexpr int kFirstYear = {FIRST_YEAR}, kYears = {N_YEARS};")
    out.append(f"inline constexpr int kCalFirst = {CAL_FIRST}, kCal = {N_CAL};")
    out.append(f"inline constexpr int kNx = {NX}, kNy = {NY};")
    out.append("// Predictors, year by year.")
    out.append("inline const float kPredictors[kYears][kNx] = {")
    for row in x:
        out.append("    {" + ", ".join(f"{v:.9g}f" for v in row) + "},")
    out.append("};")
    out.append("// Predictands over the calibration years (their whole period).")
    out.append("inline const float kPredictands[kCal][kNy] = {")
    for row in y:
        out.append("    {" + ", ".join(f"{v:.9g}f" for v in row) + "},")
    out.append("};")
    out.append("struct Model {")
    out.append("  std::vector<int> passed;")
    out.append("  std::vector<double> r, beta, se;")
    out.append("  double r2, dw;")
    out.append("  std::vector<double> recon;")
    out.append("};")
    out.append("inline const Model kModels[kNy] = {")
    for m in results:
        def vec(v, fmt="{:.12g}"):
            return "{" + ", ".join(fmt.format(a) for a in v) + "}"
        out.append("    {" + ", ".join([vec(m["passed"], "{}"), vec(m["r"]), vec(m["beta"]),
                                        vec(m["se"]), f"{m['r2']:.12g}", f"{m['dw']:.12g}",
                                        vec(m["recon"])]) + "},")
    out.append("};")
    out.append("// Step tables with every component entered: abs(r), r squared, cumulative R squared,")
    out.append("// adjusted R squared, adjusted RE and AIC of each step.")
    out.append("inline const std::vector<std::vector<double>> kSteps[kNy] = {")
    for m in results:
        out.append("    {" + ", ".join("{" + ", ".join(f"{a:.12g}" for a in st) + "}"
                                     for st in m["steps"]) + "},")
    out.append("};")
    out.append("}  // namespace screen_expected")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_expected.h")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    for m in results:
        print(m["passed"], [round(v, 3) for v in m["r"]], round(m["r2"], 4))


if __name__ == "__main__":
    main()
