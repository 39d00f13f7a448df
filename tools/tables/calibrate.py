#!/usr/bin/env python3
"""Fits the balance model's coefficients (balance.COEF) to the deaths the
automatic player suffered per city in seeded campaigns, and prints the fit:
the coefficients, ready to paste into balance.py, and the error per city
before and after (mean absolute error of deaths per campaign, rank
correlation, totals, the final boss).

    python3 tools/tables/calibrate.py [--data DATA_DIR] [--plot PNG] [--deaths FILE | seed-1.txt ...]
    python3 tools/tables/calibrate.py --write-deaths FILE seed-1.txt seed-2.txt ...

The measured deaths come from campaign logs (scripts/campaign writes
build/campaign/seed-N.txt) or from the table of deaths per city and seed
(default tools/tables/campaign-deaths.txt, written by --write-deaths).

The fit holds the spender's path fixed (the stages and talents balance.py
buys with the coefficients in force) and searches the coefficients one at a
time on a shrinking multiplicative grid, within bounds that keep each one's
meaning, minimising the Poisson deviance of the deaths per city: a city with
no death in five seeds counts, and a wall is not allowed to drown the rest.
`death_at` and `hero_share` stay as they are: every blow weight and the
width of the step can be scaled against them, so fitting them too would
leave the fit without a unique answer. Exit status 2 on bad arguments or
data."""
import math
import os
import sys

import balance
from balance import COEF, Data, num, predicted_deaths, simulate

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEATHS = os.path.join(HERE, "campaign-deaths.txt")
CITIES = 44

# The model before it was fitted to the campaigns with the pet and poison (for the comparison).
BEFORE = {"hero_share": 0.45, "melee_uptime": 0.15, "ranged": 1.8, "spread": 1.6, "homing": 1.6, "ice": 1.3,
          "poison": 0.0, "pet_tank": 0.0, "death_at": 1.2, "death_spread": 0.4, "step": "linear"}
# Fitted coefficients and the range each may take.
BOUNDS = {
    "melee_uptime": (0.02, 1.0),
    "ranged": (0.3, 4.0),
    "spread": (1.0, 3.0),     # a spread never lands less than a single shot
    "homing": (1.0, 3.0),     # nor does a homing one
    "ice": (1.0, 3.0),
    "poison": (0.02, 1.0),
    "pet_tank": (0.05, 3.0),
    "death_spread": (0.05, 3.0),
}
# Moved together as one more coordinate: scaling every blow (and what the pet soaks) against the
# width of the step reaches fits a search along single coefficients cannot.
SCALE = ("melee_uptime", "ranged", "poison", "pet_tank")
START_STEP = 2.0              # first grid factor of the coordinate search
END_STEP = 1.005              # the search stops when the factor has shrunk below this


def read_deaths(path):
    """City -> list of deaths per seed, from the table of deaths (tab-separated, '#' comments)."""
    out = {}
    with open(path, encoding="utf-8") as f:
        lines = [(n, l.rstrip("\n")) for n, l in enumerate(f, 1)]
    head = None
    for n, l in lines:
        if not l.strip() or l.startswith("#"):
            continue
        cells = l.split("\t")
        if head is None:
            head = cells
            continue
        try:
            out[int(cells[0])] = [int(x) for x in cells[1:]]
        except ValueError:
            raise SystemExit("%s:%d: expected a city number and one death count per seed, got %r" % (path, n, l))
        if len(cells) != len(head):
            raise SystemExit("%s:%d: %d cells, the header has %d" % (path, n, len(cells), len(head)))
    missing = [c for c in range(1, CITIES + 1) if c not in out]
    if missing:
        raise SystemExit("%s: no row for cities %s (one row per city 1-%d)" % (path, missing, CITIES))
    return out


def deaths_from_logs(paths):
    """City -> list of deaths per seed, from the automatic player's logs."""
    from campaign import Campaign
    camps = [Campaign(p) for p in paths]
    return {c: [sum(v[4] for v in k.visits if v[0] == c) for k in camps] for c in range(1, CITIES + 1)}


def write_deaths(path, deaths, source):
    seeds = len(next(iter(deaths.values())))
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Deaths of the automatic player per city and seed, from %s.\n" % source)
        f.write("# calibrate.py fits the balance model to them; refresh with\n")
        f.write("# python3 tools/tables/calibrate.py --write-deaths FILE build/campaign/seed-*.txt\n")
        f.write("\t".join(["city"] + ["seed%d" % (i + 1) for i in range(seeds)]) + "\n")
        for c in sorted(deaths):
            f.write("\t".join(str(x) for x in [c] + deaths[c]) + "\n")


def predict(data, path, coef):
    """Deaths per campaign per city for the fights on `path` (see balance.simulate)."""
    return [predicted_deaths(balance.fight(data, None, s, c, g, coef)["worst"], coef) for c, s, g in path]


def deviance(pred, measured):
    """Poisson deviance of the measured deaths per city (summed over seeds) against the prediction."""
    d = 0.0
    for mu1, ks in zip(pred, measured):
        k, mu = sum(ks), max(mu1 * len(ks), 1e-9)
        d += 2 * ((k * math.log(k / mu) if k > 0 else 0.0) - (k - mu))
    return d


def ranks(xs):
    """Ranks with ties averaged (1-based)."""
    order = sorted(range(len(xs)), key=lambda i: xs[i])
    r = [0.0] * len(xs)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and xs[order[j + 1]] == xs[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = (i + j) / 2 + 1
        i = j + 1
    return r


def spearman(a, b):
    ra, rb = ranks(a), ranks(b)
    ma, mb = sum(ra) / len(ra), sum(rb) / len(rb)
    cov = sum((x - ma) * (y - mb) for x, y in zip(ra, rb))
    va = math.sqrt(sum((x - ma) ** 2 for x in ra))
    vb = math.sqrt(sum((y - mb) ** 2 for y in rb))
    return cov / (va * vb) if va > 0 and vb > 0 else 0.0


def errors(pred, measured, bosses):
    """The fit's figures: per-city mean absolute error of deaths per campaign, the same over boss
    cities, rank correlation (all cities, boss cities among themselves), total deaths over all seeds predicted and measured, deviance."""
    mean = [sum(ks) / len(ks) for ks in measured]
    seeds = len(measured[0])
    idx = [i for i in range(len(pred)) if i + 1 in bosses]
    return {
        "mae": sum(abs(p - m) for p, m in zip(pred, mean)) / len(pred),
        "mae_boss": sum(abs(pred[i] - mean[i]) for i in idx) / max(len(idx), 1),
        "rank": spearman(pred, mean),
        "rank_boss": spearman([pred[i] for i in idx], [mean[i] for i in idx]),
        "total": sum(pred) * seeds, "measured": sum(sum(ks) for ks in measured),
        "final": pred[-1] * seeds, "final_measured": sum(measured[-1]),
        "deviance": deviance(pred, measured),
    }


def fit(data, path, measured, start):
    """Coordinate search over BOUNDS from `start`: the coefficients with the least deviance."""
    coef = dict(start)
    for k, (lo, hi) in BOUNDS.items():
        coef[k] = min(max(coef[k], lo), hi)
    best = deviance(predict(data, path, coef), measured)
    step = START_STEP
    while step > END_STEP:
        improved = False
        for keys in [(k,) for k in BOUNDS] + [SCALE]:
            for f in (step, 1 / step):
                trial = dict(coef)
                for k in keys:
                    lo, hi = BOUNDS[k]
                    trial[k] = min(max(coef[k] * f, lo), hi)
                if trial == coef:
                    continue
                d = deviance(predict(data, path, trial), measured)
                if d < best - 1e-12:
                    best, coef, improved = d, trial, True
        if not improved:
            step = math.sqrt(step)
    return coef, best


def model(data, coef):
    """Deaths per campaign per city and the spender's path, as balance.py plays it with `coef`."""
    path = []
    recs = simulate(data, coef, path)[0]
    return [r[13] for r in recs], path


def plot(png, measured, before, after, eb, ea, bosses):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    cities = list(range(1, len(measured) + 1))
    mean = [sum(ks) / len(ks) for ks in measured]
    colour = ["#c0392b" if c in bosses else "#5d8aa8" for c in cities]
    fig, (ax, sc) = plt.subplots(1, 2, figsize=(14, 4.5), gridspec_kw={"width_ratios": [2.3, 1]})
    ax.bar(cities, mean, color=colour, label="measured (mean of %d seeds)" % len(measured[0]))
    ax.plot(cities, before, "x--", color="#888888",
            label="model before: MAE %.2f, rank corr. %.2f" % (eb["mae"], eb["rank"]))
    ax.plot(cities, after, "k.-", label="model calibrated: MAE %.2f, rank corr. %.2f" % (ea["mae"], ea["rank"]))
    ax.set_yscale("symlog", linthresh=0.1)
    ax.set_xlabel("city (red: boss)")
    ax.set_ylabel("deaths per campaign")
    ax.set_xticks(cities[::2] + [cities[-1]])
    ax.set_title("Deaths per city: the model against the automatic player")
    ax.legend(fontsize=8, loc="upper left")
    top = max(max(mean), max(after), max(before)) * 1.3
    sc.plot([0, top], [0, top], ":", color="#999999")
    sc.scatter(mean, before, marker="x", color="#888888", label="before")
    sc.scatter(mean, after, c=colour, label="calibrated")
    for c, m, a in zip(cities, mean, after):
        if c in bosses:
            sc.annotate(str(c), (m, a), textcoords="offset points", xytext=(3, 3), fontsize=7)
    sc.set_xscale("symlog", linthresh=0.1)
    sc.set_yscale("symlog", linthresh=0.1)
    sc.set_xlim(0, top)
    sc.set_ylim(0, top)
    sc.set_xlabel("measured deaths per campaign")
    sc.set_ylabel("predicted")
    sc.set_title("Per city (labels: boss cities)")
    sc.legend(fontsize=8, loc="upper left")
    fig.tight_layout()
    fig.savefig(png, dpi=80)
    plt.close(fig)


def main(argv):
    data_dir = os.path.join(ROOT, "assets", "data")
    deaths_file, png, write_to, logs = None, None, None, []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a in ("--data", "--deaths", "--plot", "--write-deaths"):
            if i + 1 >= len(argv):
                print("calibrate: %s needs a value (see --help)" % a, file=sys.stderr)
                return 2
            v = argv[i + 1]
            if a == "--data":
                data_dir = v
            elif a == "--deaths":
                deaths_file = v
            elif a == "--plot":
                png = v
            else:
                write_to = v
            i += 2
        elif a in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        elif a.startswith("--"):
            print("calibrate: unknown option %s (see --help)" % a, file=sys.stderr)
            return 2
        else:
            logs.append(a)
            i += 1
    if write_to:
        if not logs:
            print("calibrate: --write-deaths needs campaign logs", file=sys.stderr)
            return 2
        write_deaths(write_to, deaths_from_logs(logs), ", ".join(os.path.basename(p) for p in logs))
        print("calibrate: wrote %s" % write_to)
        return 0
    deaths = deaths_from_logs(logs) if logs else read_deaths(deaths_file or DEATHS)
    measured = [deaths[c] for c in range(1, CITIES + 1)]
    data = Data(data_dir)
    bosses = {int(num(c["id"])) for c in data.city if int(num(c["isboss"]))}

    before, _ = model(data, BEFORE)
    current, path = model(data, COEF)
    coef, _ = fit(data, path, measured, COEF)
    after, _ = model(data, coef)
    eb, ec, ea = (errors(p, measured, bosses) for p in (before, current, after))

    print("COEF = {")
    for k, v in coef.items():
        print('    "%s": %s,' % (k, ('"%s"' % v) if isinstance(v, str) else ("%.4g" % v)))
    print("}")
    print()
    print("%-26s %8s %8s %8s" % ("", "before", "in force", "fitted"))
    for key, label, fmt in (("mae", "MAE per city [deaths]", "%8.3f"), ("mae_boss", "MAE per boss city", "%8.3f"),
                            ("rank", "rank correlation", "%8.2f"), ("rank_boss", "... among boss cities", "%8.2f"),
                            ("total", "total deaths (all seeds)", "%8.1f"),
                            ("final", "final boss (all seeds)", "%8.1f"), ("deviance", "Poisson deviance", "%8.1f")):
        print("%-26s %s %s %s" % (label, fmt % eb[key], fmt % ec[key], fmt % ea[key]))
    print("measured: %d deaths over %d seeds, %d at the final boss" % (ea["measured"], len(measured[0]),
                                                                       ea["final_measured"]))
    print()
    print("city  boss  measured  before  fitted   (deaths per campaign)")
    for c in range(1, CITIES + 1):
        print("%4d  %4s  %8.1f  %6.2f  %6.2f" % (c, "boss" if c in bosses else "", sum(measured[c - 1]) / len(measured[c - 1]),
                                                before[c - 1], after[c - 1]))
    if png:
        plot(png, measured, before, after, eb, ea, bosses)
        print("calibrate: plot in %s" % png)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
