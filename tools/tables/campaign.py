#!/usr/bin/env python3
"""Reads the output of seeded autoplay campaigns (scripts/campaign runs them)
and prints, as markdown, the per-city table over all seeds — deaths, the time
of the winning visit, the share of time lost to failed visits and replays,
how often the pet went down, the upgrades that arrived — and the goals of
docs/balance.md, each marked met or missed. With --out DIR it also draws the
plots there (PNG): deaths per city (measured and the model's prediction),
time per city, coins earned against prices, hero DPS against enemy HP.

    python3 tools/tables/campaign.py [--out DIR] [--data DATA_DIR] seed-1.txt seed-2.txt ...

The lines read are the automatic player's:
    AUTOPLAY: visit city 9 failed, 42.4 s from 462.2 s game time, deaths 1, pet deaths 1, hero 1/10 gun 3/13 pet 2/6
    AUTOPLAY: city 9 passed at 654.5 s game time, deaths 2, coins 310 (+3771 -3880), hero 2/10 gun 3/13 pet 2/6
Exit status 1 when a campaign did not pass all 44 cities."""
import os
import re
import statistics
import sys

from balance import Data, num, simulate

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

VISIT = re.compile(r"AUTOPLAY: visit city (\d+) (won|failed|replay), ([\d.]+) s from ([\d.]+) s game time, "
                   r"deaths (\d+), pet deaths (\d+), hero (\d+)/\d+ gun (\d+)/\d+ pet (\d+)/\d+")
PASSED = re.compile(r"AUTOPLAY: city (\d+) passed at ([\d.]+) s game time, deaths (\d+), coins (\d+) "
                    r"\(\+(\d+) -(\d+)\), hero (\d+)/(\d+) gun (\d+)/(\d+) pet (\d+)/(\d+)")
CITIES = 44
KINDS = ("hero", "gun", "pet")

# Goals (docs/balance.md).
WIN_EARLY = (60, 90)        # s: winning visit of a chapter 1 city
WIN_LATE = (180, 300)       # s: winning visit of a city in the last three chapters
MAX_UPGRADE_WAIT = 6        # cities between two stages of one kind
PET_DEATH_MAX = 0.40        # share of visits of cities 20-39 in which the pet goes down
REPLAY_MAX = 0.25           # share of the time in cities spent outside winning visits
FINAL_BOSS_AMONG = 3        # the final boss city among the hardest this many


class Campaign:
    """One seed's visits and progress lines."""

    def __init__(self, path):
        self.path = path
        self.visits = []   # (city, kind, seconds, start, deaths, pet deaths, frontier)
        self.passed = {}   # city -> (game time, coins earned since the last line, stages hero/gun/pet)
        frontier = 1
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = VISIT.search(line)
                if m:
                    g = m.groups()
                    self.visits.append((int(g[0]), g[1], float(g[2]), float(g[3]), int(g[4]), int(g[5]), frontier))
                    continue
                m = PASSED.search(line)
                if m:
                    g = m.groups()
                    city = int(g[0])
                    self.passed[city] = (float(g[1]), int(g[4]), (int(g[6]), int(g[8]), int(g[10])))
                    frontier = city + 1

    def finished(self):
        return CITIES in self.passed

    def arrivals(self):
        """Kind -> list of (stage, city after which it was first seen)."""
        out = {k: [] for k in KINDS}
        seen = [1, 1, 1]
        for city in sorted(self.passed):
            for i, k in enumerate(KINDS):
                while seen[i] < self.passed[city][2][i]:
                    seen[i] += 1
                    out[k].append((seen[i], city))
        return out


def chapter_of(data):
    return {int(num(c["id"])): int(num(c["chapter"])) for c in data.city}


def bosses(data):
    return {int(num(c["id"])) for c in data.city if int(num(c["isboss"]))}


def per_city(camps):
    """City -> figures over all seeds."""
    rows = {}
    for c in range(1, CITIES + 1):
        deaths = [sum(v[4] for v in k.visits if v[0] == c) for k in camps]
        wins = [v[2] for k in camps for v in k.visits if v[0] == c and v[1] == "won"]
        # Time spent while this city was the frontier: its attempts and the replays made for it.
        at = [v for k in camps for v in k.visits if v[6] == c]
        total = sum(v[2] for v in at)
        win_time = sum(v[2] for v in at if v[1] == "won")
        visits = [v for k in camps for v in k.visits if v[0] == c]
        pet = sum(1 for v in visits if v[5] > 0)
        earned = [k.passed[c][1] for k in camps if c in k.passed]
        rows[c] = {
            "deaths": deaths, "win": statistics.median(wins) if wins else 0.0,
            "replay": (1 - win_time / total) if total > 0 else 0.0, "visits": len(visits),
            "pet": pet / len(visits) if visits else 0.0, "pet_n": pet,
            "earned": statistics.mean(earned) if earned else 0.0,
        }
    return rows


def goals(camps, rows, ch_of, boss):
    """(text, met) per goal."""
    out = []
    total = {c: sum(rows[c]["deaths"]) for c in rows}
    # Boss cities are the spikes of their chapter.
    bad = []
    for b in sorted(boss):
        ords = [c for c in rows if ch_of.get(c) == ch_of.get(b) and c not in boss]
        worst = max((total[c] for c in ords), default=-1)
        if total[b] <= worst:
            bad.append("%d (%d ≤ %d)" % (b, total[b], worst))
    out.append(("every boss city has more deaths than each ordinary city of its chapter" +
                (": not " + ", ".join(bad) if bad else ""), not bad))
    final = max(boss) if boss else CITIES
    harder = sum(1 for c in rows if total[c] > total[final])
    out.append(("the final boss (city %d, %d deaths) is among the %d hardest cities (%d cities have more)" % (
        final, total[final], FINAL_BOSS_AMONG, harder), harder < FINAL_BOSS_AMONG))
    # No wall: an ordinary city with more deaths than its chapter's boss city is one.
    early = [rows[c]["win"] for c in rows if ch_of.get(c) == 1]
    late_ch = max(ch_of.values()) - 2
    late = [rows[c]["win"] for c in rows if ch_of.get(c, 0) >= late_ch]
    e, l = statistics.median(early), statistics.median(late)
    out.append(("winning visits of chapter 1 last %d–%d s (median %.0f s)" % (WIN_EARLY + (e,)),
                WIN_EARLY[0] <= e <= WIN_EARLY[1]))
    out.append(("winning visits of chapters %d–%d last %d–%d s (median %.0f s)" % ((late_ch, late_ch + 2) + WIN_LATE + (l,)),
                WIN_LATE[0] <= l <= WIN_LATE[1]))
    waits = []
    for k in camps:
        for kind, arr in k.arrivals().items():
            prev = 0
            for stage, city in arr:
                waits.append((city - prev, kind, stage, os.path.basename(k.path)))
                prev = city
    w = max(waits) if waits else (0, "", 0, "")
    out.append(("no upgrade waits more than %d cities (longest: %s %d after %d cities, %s)" % (
        MAX_UPGRADE_WAIT, w[1], w[2], w[0], w[3]), w[0] <= MAX_UPGRADE_WAIT))
    mid = [v for k in camps for v in k.visits if 20 <= v[0] <= 39]
    share = sum(1 for v in mid if v[5] > 0) / len(mid) if mid else 0.0
    out.append(("the pet goes down in at most %.0f %% of the visits of cities 20–39 (%.0f %%)" % (
        100 * PET_DEATH_MAX, 100 * share), share <= PET_DEATH_MAX))
    all_v = [v for k in camps for v in k.visits]
    t = sum(v[2] for v in all_v)
    lost = sum(v[2] for v in all_v if v[1] != "won")
    out.append(("failed visits and replays take under %.0f %% of the time in cities (%.0f %%)" % (
        100 * REPLAY_MAX, 100 * lost / t if t else 0), t > 0 and lost / t < REPLAY_MAX))
    return out


def prices(data, stages):
    """Price of the next evolution of hero, gun and pet from stages (hero, gun, pet); None at the last stage."""
    out = []
    for table, s in zip((data.hero, data.gun, data.pet), stages):
        out.append(num(table[s]["price"]) if s in table and s + 1 in table else None)
    return out


def plots(out_dir, camps, rows, data, boss, model):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    cities = list(range(1, CITIES + 1))
    colour = ["#c0392b" if c in boss else "#5d8aa8" for c in cities]
    n = len(camps)

    def finish(fig, ax, name, title, xlabel, ylabel=None):
        """The axes every plot shares, then the PNG `name` in out_dir."""
        ax.set_xlabel(xlabel)
        if ylabel:
            ax.set_ylabel(ylabel)
        ax.set_title(title)
        ax.set_xticks(cities[::2] + [CITIES])
        fig.tight_layout()
        fig.savefig(os.path.join(out_dir, name), dpi=80)
        plt.close(fig)

    fig, ax = plt.subplots(figsize=(11, 4))
    ax.bar(cities, [statistics.mean(rows[c]["deaths"]) for c in cities], color=colour, label="measured (mean of %d seeds)" % n)
    ax.plot(cities, [m["deaths"] for m in model], "k.-", label="model's prediction")
    ax.legend()
    finish(fig, ax, "deaths.png", "Deaths per city", "city (red: boss)", "deaths per campaign")

    fig, ax = plt.subplots(figsize=(11, 4))
    wins = [[v[2] for k in camps for v in k.visits if v[0] == c and v[1] == "won"] for c in cities]
    ax.bar(cities, [rows[c]["win"] for c in cities], color=colour, label="winning visit (median)")
    ax.errorbar(cities, [rows[c]["win"] for c in cities],
                yerr=[[rows[c]["win"] - min(w, default=0) for c, w in zip(cities, wins)],
                      [max(w, default=0) - rows[c]["win"] for c, w in zip(cities, wins)]],
                fmt="none", ecolor="#333333", capsize=2, label="fastest–slowest seed")
    at = [sum(v[2] for k in camps for v in k.visits if v[6] == c) / n for c in cities]
    ax.plot(cities, at, "k.--", label="all visits while the city was next (mean)")
    ax.plot(cities, [m["time"] for m in model], "g.-", label="model's clear time")
    ax.axhspan(60, 90, xmin=0, xmax=3 / CITIES, color="#2ecc71", alpha=0.2)
    ax.axhspan(180, 300, xmin=29 / CITIES, xmax=1, color="#2ecc71", alpha=0.2)
    ax.legend(fontsize=8)
    finish(fig, ax, "time.png", "Time per city", "city (red: boss; green bands: goals)", "game time [s]")

    fig, ax = plt.subplots(figsize=(11, 4))
    ax.plot(cities, [max(rows[c]["earned"], 1) for c in cities], "ko-", label="coins earned until the city was passed (mean)")
    for i, (kind, mark) in enumerate((("hero", "s"), ("gun", "^"), ("pet", "v"))):
        ys = []
        for c in cities:
            ps = [prices(data, k.passed[c][2])[i] for k in camps if c in k.passed]
            ps = [p for p in ps if p is not None]
            ys.append(statistics.mean(ps) if ps else float("nan"))
        ax.plot(cities, ys, mark + "--", label="price of the next %s stage" % kind)
    ax.set_yscale("log")
    ax.legend(fontsize=8)
    finish(fig, ax, "coins.png", "Coins earned against prices", "city", "coins")

    fig, ax = plt.subplots(figsize=(11, 4))
    ax.bar(cities, [m["hp"] for m in model], color=colour, label="enemy hit points of the city")
    ax.set_yscale("log")
    ax.set_ylabel("hit points")
    ax2 = ax.twinx()
    ax2.plot(cities, [m["dps"] for m in model], "ko-", label="hero + pet damage per second")
    ax2.set_ylabel("damage per second")
    h1, l1 = ax.get_legend_handles_labels()
    h2, l2 = ax2.get_legend_handles_labels()
    ax.legend(h1 + h2, l1 + l2, loc="upper left", fontsize=8)
    finish(fig, ax, "dps.png", "Hero DPS against enemy HP (the model, with the spender's stages)", "city (red: boss)")


def model_rows(data):
    recs = simulate(data)[0]
    return [{"city": r[0], "hp": r[4], "dps": r[5], "time": r[6], "worst": r[7], "deaths": r[13]} for r in recs]


def main():
    args = sys.argv[1:]
    out_dir = None
    data_dir = os.path.join(ROOT, "assets", "data")
    logs = []
    i = 0
    while i < len(args):
        if args[i] == "--out":
            out_dir = args[i + 1]
            i += 2
        elif args[i] == "--data":
            data_dir = args[i + 1]
            i += 2
        else:
            logs.append(args[i])
            i += 1
    if not logs:
        print(__doc__.strip())
        return 2
    data = Data(data_dir)
    ch_of, boss = chapter_of(data), bosses(data)
    camps = [Campaign(p) for p in logs]
    rows = per_city(camps)
    model = model_rows(data)
    n = len(camps)
    print("| city | chapter | boss | deaths (all %d seeds) | per seed | model | winning visit [s] | lost to failures and replays | pet down (visits) | upgrades (seeds) |" % n)
    print("|---:|---:|:---:|---:|:---|---:|---:|---:|---:|:---|")
    for c in range(1, CITIES + 1):
        r = rows[c]
        ups = {}
        for k in camps:
            for kind, arr in k.arrivals().items():
                for stage, city in arr:
                    if city == c:
                        ups[(kind, stage)] = ups.get((kind, stage), 0) + 1
        up = ", ".join("%s %d (%d)" % (kind, stage, cnt) for (kind, stage), cnt in sorted(ups.items()))
        print("| %d | %d | %s | %d | %s | %.1f | %.0f | %.0f %% | %.0f %% (%d) | %s |" % (
            c, ch_of.get(c, 0), "boss" if c in boss else "", sum(r["deaths"]), " ".join(map(str, r["deaths"])),
            model[c - 1]["deaths"] * n, r["win"], 100 * r["replay"], 100 * r["pet"], r["visits"], up))
    print()
    for k in camps:
        last = max(k.passed) if k.passed else 0
        t = k.passed[last][0] if last else 0
        print("- %s: %s, %.0f s of game time, %d deaths, %d visits" % (
            os.path.basename(k.path), "all %d cities" % CITIES if k.finished() else "stopped after city %d" % last, t,
            sum(v[4] for v in k.visits), len(k.visits)))
    print()
    # How well the balance model's deaths follow these campaigns (calibrate.py refits it).
    from calibrate import errors
    fit = errors([m["deaths"] for m in model], [rows[c]["deaths"] for c in range(1, CITIES + 1)], boss)
    print("Model: %.1f deaths predicted against %d measured, %.3f deaths per campaign off per city "
          "(%.2f per boss city), rank correlation %.2f (tools/tables/calibrate.py refits it)" % (
              fit["total"], fit["measured"], fit["mae"], fit["mae_boss"], fit["rank"]))
    print()
    print("Goals:")
    print()
    for text, met in goals(camps, rows, ch_of, boss):
        print("- [%s] %s" % ("x" if met else " ", text))
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
        plots(out_dir, camps, rows, data, boss, model)
    return 0 if all(k.finished() for k in camps) else 1


if __name__ == "__main__":
    sys.exit(main())
