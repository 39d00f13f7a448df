#!/usr/bin/env python3
"""Plays the 44 cities through a model of the combat rules with the shipped
tables (assets/data) and a player who spends sensibly, and prints per city:
enemies, their total hit points, the hero's damage per second, the time to
clear, the worst fight as a share of the hero's hit points, coins earned and
kept, the stages and ranks reached, the price of each next evolution and what
was bought. Deterministic (expected values, no dice). docs/balance.md explains
the model and its assumptions.

    python3 tools/tables/balance.py [DATA_DIR] [--quiet | --markdown]

Exit status 1 when a city cannot be finished (a fight would kill the hero even
at full health, or the clear time runs over the limit)."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

DIFFCULT = 0.75
UP_LIMIT = {"hero": 5, "pet": 3, "gun": 3}
MAX_STAGE = {"hero": 5, "pet": 10, "gun": 10}
MAX_RANK = 20
# Model assumptions (see docs/balance.md).
WALK_PER_POINT = 12.0     # s of walking between birth point groups
WALK_EXIT = 15.0          # s from the last kill to the exit marker
APPROACH = 2.5            # s of free shooting while a group runs in
DROP_RATE = 0.41          # ordinary kills that drop something (the no-drop streak rule)
COIN_DROP = 0.87          # of those, coins (the rest energy or a potion)
POTION_PER_KILL = 0.41 * 0.05
RESERVE = 0.12            # share of coins kept for heals and ammunition
LIMIT_CLEAR = 420.0       # s: a city that takes longer counts as not finishable
ELITE_SHARE = 0.5         # share of the city's elites met in each group's fight
LIMIT_FIGHT = 3.0         # worst group may take at most this many times max hp (quick heals and the shield in between)
MAX_DEATHS = 10.0         # expected deaths per city are capped here (the bot replays for coins)

# How play turns blows into damage and damage into deaths. Fitted by
# tools/tables/calibrate.py to the automatic player's seeded campaigns
# (tools/tables/campaign-deaths.txt); docs/balance.md shows the fit.
COEF = {
    "hero_share": 0.45,     # share of enemy blows aimed at the hero while the pet stands
    "melee_uptime": 0.0465, # melee blows land while the hero stands; walking away dodges the rest
    "ranged": 1.33,         # ranged shots land from their reach while the hero closes in
    "spread": 1.96,         # a spread of three: often two of its projectiles land
    "homing": 1.0,          # homing shots follow the hero round corners
    "ice": 1.265,           # the slowing poison: melee enemies catch up, shots are not walked out of
    "poison": 1.0,          # share of the damaging poison's ticks that are not cured or outrun
    "pet_tank": 0.0608,     # pet hit points (x its max) that melee blows spend before the hero is bitten
    "death_at": 1.2,        # worst-fight share of the hero's hit points at which half the attempts fail
    "death_spread": 1.346,  # width of the logistic step [natural log of the share]
    "step": "log",          # the step is taken in the logarithm of the worst fight
}
# The first eight names set the worst fight; the last three map it to deaths.


def predicted_deaths(worst, coef=COEF):
    """Expected deaths in a city before it is passed, from its worst fight [share of hit points]:
    an attempt fails with a logistic chance in the logarithm of the worst fight (a fight twice
    as hard multiplies the odds of failing by the same factor at any size), and attempts repeat
    until one succeeds. coef["step"] "linear" is the step in the share itself (the model before
    its calibration)."""
    if coef.get("step") == "linear":
        z = (worst - coef["death_at"]) / coef["death_spread"]
    else:
        z = math.log(max(worst, 1e-6) / coef["death_at"]) / coef["death_spread"]
    if z > 50:
        return MAX_DEATHS
    p = 1.0 / (1.0 + math.exp(-z))
    return min(p / (1.0 - p), MAX_DEATHS)


def read(dirname, name):
    lines = [l for l in open(os.path.join(dirname, name + ".txt"), encoding="utf-8").read().replace("\r", "\n").split("\n") if l]
    head = lines[0].split("\t")
    rows = []
    for l in lines[3:]:
        cells = l.split("\t")
        rows.append({h: (cells[i] if i < len(cells) else "") for i, h in enumerate(head)})
    return rows


def num(s):
    try:
        return float(s)
    except ValueError:
        return 0.0


def by_id(rows):
    return {int(num(r["id"])): r for r in rows if num(r["id"]) > 0}


class Data:
    def __init__(self, d):
        self.gun = by_id(read(d, "gun"))
        self.hero = by_id(read(d, "hero"))
        self.pet = by_id(read(d, "pet"))
        self.enemy = by_id(read(d, "enemy"))
        self.city = [r for r in read(d, "city") if num(r["id"]) > 0]
        self.kill = by_id(read(d, "kill"))
        self.talent = {k: read(d, "talent" + k.capitalize()) for k in ("hero", "pet", "gun")}

    def trow(self, kind, tid, rank):
        for r in self.talent[kind]:
            if int(num(r["tid"])) == tid and int(num(r["level"])) == rank:
                return r
        return None


class Player:
    def __init__(self):
        self.coin = 300
        self.stn = 5
        self.rec = {k: {"id": 1, "s": [0, 0, 0, 0, 0]} for k in ("hero", "pet", "gun")}
        self.spent = {"talent": 0, "evolve": 0, "heal": 0, "ammo": 0}

    def rank(self, kind):
        return sum(self.rec[kind]["s"])

    def inc(self, data, kind, tid):
        r = data.trow(kind, tid, self.rec[kind]["s"][tid - 1])
        return num(r["inc"]) if r else 0.0


def stats(data, p):
    g = data.gun[p.rec["gun"]["id"]]
    h = data.hero[p.rec["hero"]["id"]]
    pt = data.pet[p.rec["pet"]["id"]]
    T = lambda k, n: p.inc(data, k, n)
    s = {}
    spd = num(g["shotSpd"])
    s["atk"] = num(g["atk"]) + T("gun", 5) / spd
    s["spd"] = spd
    s["hit"] = num(g["hit"])
    s["crit"] = num(g["crit"]) + T("gun", 4)
    s["cost"] = num(g["cost"])
    s["energy"] = int(T("gun", 1) + num(g["energy"]))
    s["energyRec"] = num(g["energyRec"]) + T("gun", 2)
    s["range"] = num(g["shotDist"]) * (1 + T("gun", 3) * 0.01)
    s["blast"] = num(g["blast"])
    s["reflect"] = int(num(g["reflect"]))
    s["hp"] = num(h["hp"]) + T("hero", 2)
    s["armor"] = num(h["armor"]) + T("hero", 4)
    s["rec"] = num(h["recovery"]) + T("hero", 3)
    dly = num(pt["atkDealy"])
    s["pet_atk"] = num(pt["atk"]) + T("pet", 4) / dly
    s["pet_dly"] = dly
    s["pet_hit"] = num(pt["hit"])
    s["pet_hp"] = num(pt["hp"]) + T("pet", 2)
    return s


def enemy_stats(data, row, city, mode, poison, elite, boss):
    """One enemy of a city: hp, blow [hp], delay [s] and its attack kind; poison 1 slows, 2 damages."""
    hp = (num(row["hp"]) * num(city["bossLife"]) - 8) * DIFFCULT
    delay = num(row["atkDealy"]) * (1.3 if mode > 0 else 1.0)
    atk = num(row["atk"]) * num(city["bossDamage"]) * delay * DIFFCULT
    if not boss:
        if poison:
            atk *= 0.8
    if boss or mode != 1:
        if mode == 3:
            atk, delay = atk * 0.9, delay * 1.4
        elif mode == 2:
            atk, delay = atk * 0.95, delay * 1.2
    return {"hp": max(hp, 0.0), "atk": atk, "delay": delay, "ranged": mode > 0, "spread": mode == 2,
            "homing": mode == 3, "ice": poison == 1,
            "poison": int(num(row["poisonRank"])) if poison else 0, "toxic": poison == 2,
            "life": num(city["bossLife"])}


def entries(s):
    return [[int(x) for x in e.split(",")] for e in s.split("#") if e]


def city_groups(data, c):
    """Expected enemies per birth point group: list of (enemy stats, count)."""
    groups = []
    den = int(num(c["denEnemy"]))
    for n in range(1, 8):
        es = entries(c["p%d" % n])
        if not es:
            continue
        g = []
        for eid, mode, poison in es:
            share = den / len(es)
            ids = [(1, 0.3), (2, 0.7)] if eid == 1 else [(eid, 1.0)]
            for rid, f in ids:
                g.append((enemy_stats(data, data.enemy[rid], c, mode, poison, False, False), share * f))
        groups.append(g)
    if not groups:
        groups.append([])
    for model, mode, poison in entries(c["elite"]):
        # Elites land on a random birth point and patrol between them; their cry
        # range pulls them into whatever fight is near, so every group may meet
        # all of them at once.
        e = enemy_stats(data, data.enemy[3], c, mode, poison, True, False)
        for g in groups:
            g.append((e, ELITE_SHARE))
    for bp, eid, mode, poison in entries(c["boss"]):
        groups[min(bp, len(groups)) - 1].append((enemy_stats(data, data.enemy[eid], c, mode, poison, False, True), 1.0))
    return groups


def fight(data, p, s, c, groups, coef=COEF):
    evd = num(c["evd"])
    hit = max(0.0, min(1.0, (s["hit"] - evd) / 100))
    crit = 1 + 0.5 * min(100.0, s["crit"]) / 100
    per_shot = s["atk"] * hit * crit
    hero_dps = per_shot * s["spd"]
    # Splash and ricochet help against groups: a modest bonus.
    group_bonus = 1.0 + (0.35 if s["blast"] > 0 else 0.0) + (0.12 * (s["reflect"] - 1) if s["reflect"] > 1 else 0.0)
    pet_hit = max(0.0, min(1.0, (s["pet_hit"] - evd) / 100))
    pet_dps = s["pet_atk"] * 0.8 * pet_hit / s["pet_dly"]
    total_time, worst, shots, total_hp, count = 0.0, 0.0, 0.0, 0.0, 0.0
    for g in groups:
        hp = sum(e["hp"] * n for e, n in g)
        n_en = sum(n for e, n in g)
        if n_en == 0:
            continue
        dps = hero_dps * (group_bonus if n_en > 1.5 else 1.0) + pet_dps
        # The hero shoots the weakest first (the lock pass takes the nearest,
        # and the weak ones die within a few shots): each kind of enemy deals
        # its blows until its last member falls, its members dying one by one.
        rates = []
        for e, n in g:
            blow = e["atk"] * 0.3 + max(e["atk"] - s["armor"], 0)
            blow = max(blow, 1.0)
            blow *= coef["ranged"] if e["ranged"] else coef["melee_uptime"]
            if e["spread"]:
                blow *= coef["spread"]
            if e["homing"]:
                blow *= coef["homing"]
            if e["ice"]:
                blow *= coef["ice"]
            landed = n / e["delay"] * coef["hero_share"]      # blows on the hero per second
            rate = landed * blow
            if e["toxic"]:
                # Each blow may poison: ticks of a second for rank + 5 s that armour does not stop.
                rank = e["poison"]
                tick = (e["life"] + s["hp"]) * (rank * 0.2 + 1) * 0.005 + 1
                rate += landed * (rank * 3 + 10) / 100 * tick * (rank + 5) * coef["poison"]
            rates.append((e["hp"], n, rate, rate if not e["ranged"] else 0.0))
        rates.sort(key=lambda r: r[0])
        alive = sum(r[2] for r in rates)
        alive_melee = sum(r[3] for r in rates)
        t0, taken, melee = 0.0, 0.0, 0.0
        for ehp, n, rate, mrate in rates:
            dt = n * ehp / dps
            t1 = t0 + dt
            a = max(t0, APPROACH)   # the first seconds of a group are free shooting while it runs in
            if a < t1:
                frac = ((a - t0) + (t1 - t0)) / (2 * dt)
                taken += (t1 - a) * (alive - rate * frac)
                melee += (t1 - a) * (alive_melee - mrate * frac)
            alive -= rate
            alive_melee -= mrate
            t0 = t1
        # The pet stands in the way of what bites: melee damage goes to it first.
        taken -= min(melee, coef["pet_tank"] * s["pet_hp"])
        t = t0
        worst = max(worst, taken / s["hp"])
        total_time += t
        shots += hp * (hero_dps / (hero_dps + pet_dps)) / max(per_shot, 1e-9) / (group_bonus if n_en > 1.5 else 1.0)
        total_hp += hp
        count += n_en
    walk = WALK_PER_POINT * len(groups) + WALK_EXIT
    return {"time": total_time + walk, "fight": total_time, "worst": worst, "shots": shots, "hp": total_hp,
            "count": count, "dps": hero_dps + pet_dps, "taken_total": None}


def earnings(data, c, count, groups, first):
    coin = num(c["coin"])
    ordinary = count - len(entries(c["elite"])) - len(entries(c["boss"]))
    e = ordinary * DROP_RATE * COIN_DROP * (coin - 1.5)
    e += len(entries(c["elite"])) * 0.8 * (2 * coin - 1.5)
    e += len(entries(c["boss"])) * 0.7 * (3 * coin - 1.5)
    e += (20 if first else 10) * coin
    pots = ordinary * POTION_PER_KILL + len(entries(c["elite"])) * 0.2 + len(entries(c["boss"])) * 0.3
    return e, pots


def upgrade(data, p, budget):
    """Spends down to `budget` coins kept. An evolution whose rank condition is
    met is bought as soon as it is affordable and saved for otherwise; talents
    are bought to meet rank conditions and, when nothing is being saved for,
    the cheapest useful one first."""
    bought = []
    order = [("gun", 5), ("hero", 2), ("gun", 4), ("pet", 4), ("hero", 4), ("gun", 1), ("pet", 2),
             ("hero", 3), ("gun", 2), ("pet", 5), ("gun", 3), ("hero", 1), ("pet", 1), ("pet", 3), ("hero", 5)]
    table = {"gun": data.gun, "hero": data.hero, "pet": data.pet}
    while True:
        saving = 0
        ready = {}
        for kind in ("gun", "hero", "pet"):
            r = p.rec[kind]
            if r["id"] >= MAX_STAGE[kind]:
                continue
            row = table[kind][r["id"]]
            price, pots, rank = int(num(row["price"])), int(num(row["price1"])), int(num(row["level"]))
            ready[kind] = p.rank(kind) >= rank
            if ready[kind] and p.stn >= pots and price > 0:
                if p.coin - price >= budget:
                    p.coin -= price
                    p.stn -= pots
                    p.spent["evolve"] += price
                    r["id"] += 1
                    bought.append("%s>%d" % (kind, r["id"]))
                    saving = -1
                    break
                saving = max(saving, price)
        if saving < 0:
            continue
        best = None
        for kind, tid in order:
            r = p.rec[kind]
            lv = r["s"][tid - 1]
            if lv >= MAX_RANK or lv >= r["id"] * UP_LIMIT[kind]:
                continue
            row = data.trow(kind, tid, lv)
            price = int(num(row["price"]))
            keep = budget + (saving if ready.get(kind, True) else 0)
            if price <= 0 or p.coin - price < keep:
                continue
            # Ranks towards an evolution condition come first; otherwise the cheapest.
            key = (0 if ready.get(kind) is False else 1, price)
            if best is None or key < best[0]:
                best = (key, price, kind, tid)
        if not best:
            return bought
        _, price, kind, tid = best
        p.coin -= price
        p.spent["talent"] += price
        p.rec[kind]["s"][tid - 1] += 1


def simulate(data, coef=COEF, path=None):
    """Plays the campaign through the model: (per-city records, text lines, all finishable, spending line).
    `path`, a list, receives (city row, hero stats, groups) per city: the fights as the spender meets them."""
    p = Player()
    ok = True
    out = []
    out.append("city ch boss enemies  enemyHP  heroDPS  clear_s worst%hp   earned     coins  gun hero pet  R(g/h/p)"
               "  next evolution g/h/p  bought")
    recs = []
    chapter_boss = {}
    for c in data.city:
        if int(num(c["isboss"])):
            chapter_boss[int(num(c["chapter"]))] = c
    for c in data.city:
        s = stats(data, p)
        groups = city_groups(data, c)
        f = fight(data, p, s, c, groups, coef)
        if path is not None:
            path.append((c, s, groups))
        # Ammunition: energy at hand plus regeneration while walking, the rest bought.
        need = f["shots"] * s["cost"]
        have = s["energy"] + s["energyRec"] * (f["time"] - f["fight"])
        short = max(0.0, need - have)
        amount = int(s["energy"] * 0.25)
        refills = math.ceil(short / amount) if short > 0 else 0
        ammo_cost = refills * math.ceil(0.3 * amount)
        # Healing between groups: what regeneration in the walks does not cover is bought.
        heal_need = max(0.0, f["worst"] * s["hp"] * len(groups) * 0.6 - s["rec"] * WALK_PER_POINT * len(groups))
        heal_cost = math.ceil(heal_need * 0.2)
        earned, pots = earnings(data, c, f["count"], groups, True)
        cid = int(num(c["id"]))
        ch = int(num(c["chapter"]))
        if int(num(c["isboss"])):
            earned += num(c["rewardCoin"])
            for k in data.kill.values():
                if int(num(k["chapter"])) == ch:
                    earned += num(k["money"])
        p.coin += int(earned) - ammo_cost - heal_cost
        p.spent["ammo"] += ammo_cost
        p.spent["heal"] += heal_cost
        p.stn += pots
        bought = upgrade(data, p, int(RESERVE * earned))
        fail = f["worst"] > LIMIT_FIGHT or f["time"] > LIMIT_CLEAR or p.coin < 0
        prices = []
        for kind, table in (("gun", data.gun), ("hero", data.hero), ("pet", data.pet)):
            r = p.rec[kind]
            prices.append("-" if r["id"] >= MAX_STAGE[kind] else str(int(num(table[r["id"]]["price"]))))
        ok = ok and not fail
        recs.append((cid, ch, int(num(c["isboss"])), f["count"], f["hp"], f["dps"], f["time"], 100 * f["worst"], earned,
                     p.coin, "%d/%d/%d" % (p.rec["gun"]["id"], p.rec["hero"]["id"], p.rec["pet"]["id"]),
                     "%d/%d/%d" % (p.rank("gun"), p.rank("hero"), p.rank("pet")), "/".join(prices),
                     predicted_deaths(f["worst"], coef)))
        out.append("%4d %2d %4s %7.0f %8.0f %8.1f %8.0f %8.0f %9.0f %9.0f  %3d %4d %3d  %2d/%2d/%2d  %20s  %s%s" % (
            cid, ch, "BOSS" if int(num(c["isboss"])) else "", f["count"], f["hp"], f["dps"], f["time"],
            100 * f["worst"], earned, p.coin, p.rec["gun"]["id"], p.rec["hero"]["id"], p.rec["pet"]["id"],
            p.rank("gun"), p.rank("hero"), p.rank("pet"), "/".join(prices), " ".join(bought[:6]) + (" ..." if len(bought) > 6 else ""),
            "  <-- NOT FINISHABLE" if fail else ""))
    spent_line = "spent: talents %d, evolutions %d, heals %d, ammunition %d; potions left %.1f" % (
        p.spent["talent"], p.spent["evolve"], p.spent["heal"], p.spent["ammo"], p.stn)
    out.append(spent_line)
    return recs, out, ok, spent_line


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    quiet = "--quiet" in sys.argv
    data = Data(args[0] if args else os.path.join(ROOT, "assets", "data"))
    recs, out, ok, spent_line = simulate(data)
    if "--markdown" in sys.argv:
        out = ["| city | chapter | boss | enemies | enemy HP | hero + pet DPS | clear s | worst fight, % of HP | "
               "coins earned | coins kept | stages g/h/p | ranks g/h/p | next evolution price g/h/p |",
               "|---:|---:|:---:|---:|---:|---:|---:|---:|---:|---:|:---:|:---:|:---:|"]
        for r in recs:
            out.append("| %d | %d | %s | %.0f | %.0f | %.1f | %.0f | %.0f | %.0f | %d | %s | %s | %s |" % (
                r[0], r[1], "boss" if r[2] else "", r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12]))
        out.append("")
        out.append(spent_line)
    if not quiet:
        print("\n".join(out))
    print("all 44 cities finishable" if ok else "SOME CITIES ARE NOT FINISHABLE")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
