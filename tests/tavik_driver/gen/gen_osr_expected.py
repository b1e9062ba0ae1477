#!/usr/bin/env python3
"""Expected results of a whole orthogonal spatial regression run, computed independently.

Plain Python in 8-byte arithmetic, no numpy. Four predictands (1911-1950) are mixtures of
latent series; three predictors (1901-1950) are built from the predictands' principal
component scores so that score 1 and score 3 are clearly reconstructable and score 2 is not.
From the data as the files hold them (two decimals) the script computes, step by step:

- the predictands' calibration means and standard deviations (divisor N) and correlations;
- the eigenvectors of the correlation matrix by Jacobi rotations (not the program's
  Householder-QL), sorted by decreasing eigenvalue, each signed so that the sum of squares
  of its non-negative elements is not below that of its negative ones;
- the cumulative-percent retention, the scores of every predictand year;
- the screening of the predictors for each score against the exact 5 % bound of |r| with 28
  degrees of freedom (every correlation is checked to lie far from it);
- the regression of each score on its passing predictors by least squares (with every
  component retained and entered, the program's principal-component regression is that
  fit), reconstructed over every predictor year;
- the back-transform of the score reconstructions with the retained eigenvectors of the
  scores that have a model, the verification of the back-transformed predictands (signed
  r squared, RE, CE, and the bootstrap medians with the program's Wichmann-Hill draws), and
  their rescaling to the calibration mean and standard deviation (divisor n - 1) of the
  actual values.

Writes osr_expected.h beside this script.

Run: python3 tests/tavik_driver/gen/gen_osr_expected.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tavik_kernel", "gen"))
from gen_screen_expected import Lcg, corr, jacobi, mean_sd, solve  # noqa: E402
from gen_verify_expected import bootstrap, pearson, re_ce  # noqa: E402

PRED_FIRST, PRED_YEARS = 1901, 50
DEP_FIRST, DEP_YEARS = 1911, 40
CAL_FIRST, CAL_LAST = 1921, 1950
NX, NY = 3, 4
PERCENT = 95.0  # cumulative percent of the retention rule
CRIT_R = 0.361  # |r| of p = 0.05 (two tails) with 28 degrees of freedom


def round2(v):
    return round(v, 2)


def sd_n1(v):
    m = sum(v) / len(v)
    return math.sqrt(sum((a - m) ** 2 for a in v) / (len(v) - 1))


def orthogonalised(v, against, rows):
    """v with its least-squares projection on the series `against` (and a constant) over
    `rows` removed, over all its values."""
    basis = [[1.0] * len(v)] + against
    g = [[sum(a[t] * b[t] for t in rows) for b in basis] for a in basis]
    c = solve(g, [sum(a[t] * v[t] for t in rows) for a in basis])
    return [v[t] - sum(ci * b[t] for ci, b in zip(c, basis)) for t in range(len(v))]


def data():
    g = Lcg(19370521)
    # Predictands: four mixtures of four latent series of decreasing strength.
    latent = [[g.normal() for _ in range(DEP_YEARS)] for _ in range(NY)]
    mix = [[1, 1, 1, 1], [1, -1, 1, -1], [1, 1, -1, -1], [-1, 1, 1, -1]]
    scale = [1.5, 1.1, 0.8, 0.5]
    dep = [[round2(20 + 5 * j + sum(mix[j][k] * scale[k] * latent[k][t] for k in range(NY)))
            for t in range(DEP_YEARS)] for j in range(NY)]
    # Predictors from the scores of those predictands: 1 carries score 1, 2 scores 3 and 1,
    # none carries score 2 (or 4); 3 is noise. Years before the predictands: noise.
    v, scores = scores_of(dep)
    cal = range(CAL_FIRST - DEP_FIRST, CAL_LAST - DEP_FIRST + 1)
    noise = [orthogonalised([g.normal() for _ in range(DEP_YEARS)], scores, cal)
             for _ in range(NX)]
    s1, s3 = scores[0], scores[2]
    body = [[s1[t] + 0.6 * noise[0][t] for t in range(DEP_YEARS)],
            [s3[t] + 0.5 * s1[t] + 0.5 * noise[1][t] for t in range(DEP_YEARS)],
            [noise[2][t] for t in range(DEP_YEARS)]]
    lead = DEP_FIRST - PRED_FIRST
    pred = [[round2(5 + 2 * g.normal()) for _ in range(lead)] +
            [round2(5 + x) for x in body[j]] for j in range(NX)]
    return pred, dep


def scores_of(dep):
    """Eigenvectors (columns, signed) of the predictands' calibration correlations, with
    eigenvalues in decreasing order, and the scores of all four over every predictand year."""
    cal = range(CAL_FIRST - DEP_FIRST, CAL_LAST - DEP_FIRST + 1)
    cols = [[d[t] for t in cal] for d in dep]
    r = [[corr(a, b) for b in cols] for a in cols]
    lam, vec = jacobi(r)
    order = sorted(range(NY), key=lambda k: -lam[k])
    v = [[vec[j][k] for k in order] for j in range(NY)]
    for k in range(NY):
        pos = sum(v[j][k] ** 2 for j in range(NY) if v[j][k] >= 0)
        neg = sum(v[j][k] ** 2 for j in range(NY) if v[j][k] < 0)
        if neg > pos:
            for j in range(NY):
                v[j][k] = -v[j][k]
    ms = [mean_sd(c) for c in cols]
    z = [[(dep[j][t] - ms[j][0]) / ms[j][1] for t in range(DEP_YEARS)] for j in range(NY)]
    scores = [[sum(v[j][k] * z[j][t] for j in range(NY)) for t in range(DEP_YEARS)]
              for k in range(NY)]
    return (sorted(lam, reverse=True), v, ms), scores


def main():
    pred, dep = data()
    (lam, v, ms), scores = scores_of(dep)
    cal_dep = range(CAL_FIRST - DEP_FIRST, CAL_LAST - DEP_FIRST + 1)
    cal_pred = range(CAL_FIRST - PRED_FIRST, CAL_LAST - PRED_FIRST + 1)

    # Retention: the first component at which the cumulative percent exceeds P; the one
    # before it is the last retained.
    cum, retained = 0.0, 0
    for k in range(NY):
        cum += lam[k] / sum(lam) * 100
        assert abs(cum - PERCENT) > 1.0, cum
        if cum > PERCENT:
            retained = k
            break

    # Screening and regression of each retained score.
    models, pass_counts, percent_variance, score_recons = [], [], [], []
    for k in range(retained):
        sc = [scores[k][t] for t in cal_dep]
        r = [corr([pred[j][t] for t in cal_pred], sc) for j in range(NX)]
        for rj in r:
            assert abs(abs(rj) - CRIT_R) > 0.15, (k, r)
        passed = [j for j in range(NX) if abs(r[j]) > CRIT_R]
        pass_counts.append(len(passed))
        if not passed:
            continue
        rxx = [[corr([pred[a][t] for t in cal_pred], [pred[b][t] for t in cal_pred])
                for b in passed] for a in passed]
        beta = solve(rxx, [r[j] for j in passed])
        px = [mean_sd([pred[j][t] for t in cal_pred]) for j in range(NX)]
        my, sy = mean_sd(sc)
        models.append(k + 1)
        percent_variance.append(100 * sum(b * r[j] for b, j in zip(beta, passed)))
        score_recons.append([sy * sum(b * (pred[j][t] - px[j][0]) / px[j][1]
                                      for b, j in zip(beta, passed)) + my
                             for t in range(PRED_YEARS)])

    # Back-transform, verification against the predictands, rescaling.
    lead = DEP_FIRST - PRED_FIRST
    ver = range(0, CAL_FIRST - DEP_FIRST)  # 1911-1920
    recons, summary = [], []
    for j in range(NY):
        back = [ms[j][1] * sum(v[j][m - 1] * rc[t] for m, rc in zip(models, score_recons))
                + ms[j][0] for t in range(PRED_YEARS)]
        act_c = [dep[j][t] for t in cal_dep]
        rec_c = [back[lead + t] for t in cal_dep]
        act_v = [dep[j][t] for t in ver]
        rec_v = [back[lead + t] for t in ver]
        ref = sum(act_c) / len(act_c)
        rc, rv = pearson(rec_c, act_c), pearson(rec_v, act_v)
        re, ce = re_ce(act_v, rec_v, ref)
        summary.append([math.copysign(rc * rc, rc), *bootstrap(act_c, rec_c, ref),
                        math.copysign(rv * rv, rv), re, ce, *bootstrap(act_v, rec_v, ref)])
        rm, am = sum(rec_c) / len(rec_c), ref
        rs, asd = sd_n1(rec_c), sd_n1(act_c)
        recons.append([(b - rm) / rs * asd + am for b in back])

    def arr(name, rows, fmt="%.9g"):
        lines = ["inline constexpr double %s[%d][%d] = {" % (name, len(rows), len(rows[0]))]
        for row in rows:
            lines.append("    {" + ", ".join(fmt % a for a in row) + "},")
        return lines + ["};"]

    out = ["// Generated by gen_osr_expected.py: do not edit.", "#pragma once", "",
           "namespace osr_expected {", "",
           "inline constexpr int kPredictorFirst = %d, kPredictorYears = %d;"
           % (PRED_FIRST, PRED_YEARS),
           "inline constexpr int kPredictandFirst = %d, kPredictandYears = %d;"
           % (DEP_FIRST, DEP_YEARS),
           "inline constexpr int kCalFirst = %d, kCalLast = %d;" % (CAL_FIRST, CAL_LAST),
           "inline constexpr int kNx = %d, kNy = %d;" % (NX, NY),
           "inline constexpr int kPercent = %d;  // the cumulative percent typed" % PERCENT,
           "// The data files: one row per series."]
    out += arr("kPredictors", pred, "%.2f")
    out += arr("kPredictands", dep, "%.2f")
    out += ["// Retained eigenvectors (loadings, one row per predictand) and their scores (one row",
            "// per eigenvector, every predictand year).",
            "inline constexpr int kRetained = %d;" % retained]
    out += arr("kLoadings", [row[:retained] for row in v])
    out += arr("kScores", scores[:retained])
    out += ["// Predictors passing the screening of each retained score; the scores with a",
            "// model, the percent variance their regression explains and their reconstructions",
            "// over every predictor year.",
            "inline constexpr int kPassCounts[%d] = {%s};"
            % (retained, ", ".join(str(c) for c in pass_counts)),
            "inline constexpr int kModels = %d;" % len(models),
            "inline constexpr int kModelList[%d] = {%s};"
            % (len(models), ", ".join(str(m) for m in models))]
    out += arr("kPercentVariance", [percent_variance])
    out += arr("kScoreRecons", score_recons)
    out += ["// The back-transformed predictands rescaled to their actual calibration moments,",
            "// and their verification: calibration signed r squared, bootstrap median RE and CE,",
            "// verification signed r squared, RE, CE, bootstrap median RE and CE."]
    out += arr("kRecons", recons)
    out += arr("kSummary", summary)
    out += ["", "}  // namespace osr_expected"]
    with open(os.path.join(HERE, "osr_expected.h"), "w") as f:
        f.write("\n".join(out) + "\n")
    print("eigenvalues", [round(a, 3) for a in lam], "retained", retained,
          "pass counts", pass_counts, "models", models,
          "percent", [round(p, 2) for p in percent_variance])
    for s in summary:
        print([round(a, 3) for a in s])


if __name__ == "__main__":
    main()
