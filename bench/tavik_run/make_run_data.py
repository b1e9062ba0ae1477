#!/usr/bin/env python3
"""Writes the data and answer scripts of one synthetic whole-run benchmark of tavik.

usage: make_run_data.py N_PREDICTORS PREDICTOR_YEARS N_PREDICTANDS PREDICTAND_YEARS [SEED]

pred.txt          the predictors, "data stored by series" layout (a title line, then the
                  values ten to a line under (10f6.2)); years end in 2000
dep.txt           the predictands, same layout and last year
answers_pbp.txt   point-by-point regression: level 0.05, two tails, eigenvalue-1, maximum
                  adjusted R squared, short output, calibration on the last 100 predictand
                  years (the years before verify)
answers_osr.txt   the same by orthogonal spatial regression (predictand eigenvalue-1)

Predictors are a few common climate modes (persistent, AR(1)) with random loadings plus
noise; predictands follow the same modes with loadings of their own plus noise, so each
predictand correlates significantly with a part of the predictor network.
"""
import random
import sys

N_MODES = 4
PERSISTENCE = 0.3
PREDICTOR_LOADING = 0.14
PREDICTAND_LOADING = 0.5
LAST_YEAR = 2000
CALIBRATION_YEARS = 100


def modes(rng, n_years):
    series = []
    for _ in range(N_MODES):
        s, out = 0.0, []
        for _ in range(n_years):
            s = PERSISTENCE * s + rng.gauss(0.0, 1.0)
            out.append(s)
        series.append(out)
    return series


def write_set(path, title, n_series, first, n_years, loading, mode_series, offset, rng):
    lines = []
    for j in range(n_series):
        a = [rng.gauss(0.0, loading) for _ in range(N_MODES)]
        values = []
        for t in range(n_years):
            v = rng.gauss(0.0, 1.0)
            for k in range(N_MODES):
                v += a[k] * mode_series[k][offset + t]
            values.append(max(-99.0, min(999.0, v)))
        lines.append(f"{title} {j + 1}")
        for i in range(0, n_years, 10):
            lines.append("".join(f"{v:6.2f}" for v in values[i:i + 10]))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def answers(n_pred, pred_first, n_dep, dep_first, method):
    set_lines = lambda name, n, first: [name, "4", "", str(n), "Y", str(first), str(LAST_YEAR),
                                        "(10f6.2)", "", "n", "n"]
    cal_first = LAST_YEAR - CALIBRATION_YEARS + 1
    lines = ["", "n", "n", "n", f"Synthetic network {n_pred} x {n_dep}"]
    lines += set_lines("pred.txt", n_pred, pred_first)
    lines += set_lines("dep.txt", n_dep, dep_first)
    lines += [str(cal_first), str(LAST_YEAR), method]
    if method == "2":
        lines += ["1"]  # predictand eigenvalue-1
    # Screening level, tails, eigenvalue-1, maximum adjusted R squared, short output; then
    # the short verification output. With more than 10 predictands (or scores) screen does not
    # pause; with fewer (the few eigenvector scores of the orthogonal method) it pauses after
    # each model, and empty lines answer the pauses, the one left over taking the short
    # verification output as a blank answer does.
    lines += ["0.05", "2", "1", "3", "S"]
    lines += ["S", ""] if method == "1" else [""] * 12
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    n_pred, pred_years, n_dep, dep_years = (int(v) for v in sys.argv[1:5])
    seed = int(sys.argv[5]) if len(sys.argv) == 6 else 1650
    if dep_years > pred_years or dep_years < CALIBRATION_YEARS + 5:
        sys.exit("predictand years must be 105 or more and not exceed the predictor years")
    rng = random.Random(seed)
    pred_first = LAST_YEAR - pred_years + 1
    dep_first = LAST_YEAR - dep_years + 1
    m = modes(rng, pred_years)
    write_set("pred.txt", "Predictor", n_pred, pred_first, pred_years, PREDICTOR_LOADING, m, 0,
              rng)
    write_set("dep.txt", "Predictand", n_dep, dep_first, dep_years, PREDICTAND_LOADING, m,
              dep_first - pred_first, rng)
    for method, name in (("1", "answers_pbp.txt"), ("2", "answers_osr.txt")):
        with open(name, "w") as f:
            f.write(answers(n_pred, pred_first, n_dep, dep_first, method))


if __name__ == "__main__":
    main()
