"""The game's numeric content: gun, hero and pet stages, talents, enemies,
cities and bounties. The balance tool (balance.py) reads the written tables,
so the numbers here are checked by playing them through its model."""

# --------------------------------------------------------------------------
# Column lists, in the order written (the loader finds columns by name).
GUN_COLS = [("id", "int"), ("modelID", "int"), ("name", "text"), ("desc", "text"), ("cost", "real"),
            ("param0", "real"), ("type", "int"), ("sound", "int"), ("bullet", "int"), ("coldCost", "int"),
            ("energyRec", "real"), ("energy", "int"), ("blast", "real"), ("reflect", "int"), ("lizi", "int"),
            ("price", "int"), ("price1", "int"), ("level", "int"), ("atk", "real"), ("dmg", "real"),
            ("hit", "real"), ("shotDist", "real"), ("shotSpd", "real"), ("bulletSpeed", "real"),
            ("crit", "real"), ("showOffx", "real")]
HERO_COLS = [("id", "int"), ("modelID", "int"), ("name", "text"), ("price", "int"), ("price1", "int"),
             ("level", "int"), ("skillCost", "int"), ("strminaRec", "real"), ("hp", "real"), ("armor", "real"),
             ("cureCost", "int"), ("recovery", "real"), ("speed", "real"), ("shotSpd", "real")]
PET_COLS = [("id", "int"), ("name", "text"), ("price", "int"), ("price1", "int"), ("type", "int"),
            ("atkMode", "int"), ("level", "int"), ("hp", "int"), ("armor", "real"), ("recovery", "real"),
            ("modelID", "int"), ("hit", "int"), ("crit", "real"), ("atk", "real"), ("dmg", "real"),
            ("atkRadio", "real"), ("radio", "real"), ("atkDealy", "real"), ("walkSpeed", "real"),
            ("runSpeed", "real"), ("dmgTime", "real")]
TALENT_COLS = [("id", "int"), ("name", "text"), ("tid", "int"), ("level", "int"), ("tp", "int"),
               ("inc", "real"), ("price", "int"), ("p0", "real")]
ENEMY_COLS = [("id", "int"), ("name", "text"), ("model", "int"), ("type", "int"), ("div", "int"),
              ("cryRange", "real"), ("fly", "int"), ("atkDealy", "real"), ("poisonMode", "int"),
              ("poisonRank", "int"), ("dcold", "int"), ("dpoison", "int"), ("hp", "real"), ("atk", "real"),
              ("atkRadio", "real"), ("atkRadioFar", "real"), ("radio", "real"), ("walkSpeed", "real"),
              ("runSpeed", "real"), ("scope", "real"), ("atkStTime", "real"), ("high", "real")]
CITY_COLS = [("id", "int"), ("name", "text"), ("chapter", "int"), ("isboss", "int"), ("scene", "text"),
             ("env1", "int"), ("env2", "int"), ("hard", "real"), ("rewardCoin", "int"), ("coin", "int"),
             ("denEnemy", "int"), ("elite", "text"), ("boss", "text"), ("p1", "text"), ("p2", "text"),
             ("p3", "text"), ("p4", "text"), ("p5", "text"), ("p6", "text"), ("p7", "text"), ("evd", "real"),
             ("bossLife", "real"), ("bossDamage", "real")]
KILL_COLS = [("id", "int"), ("mid", "int"), ("money", "int"), ("chapter", "int"), ("name", "text"),
             ("py", "real"), ("rot", "real"), ("scale", "real")]

# --------------------------------------------------------------------------
# Guns: ten stages. type = hero animation set ("Prefabs/Hero/hero_<type>"):
# 1 one-handed, 2 rifle, 3 heavy. sound: 0 GUN1, 1 GUN2, 2 GUN3, 49 GUN4, 50 GUN5.
# bullet: shot kind 1..6 (5 and 6 explode). Stage 10 costs nothing further.
GUNS = [
    # name,               type, sound, bullet, atk,  spd, dist, hit, crit, energy, rec, cost, blast, refl, price, pot, rank
    ("Scrap Pistol",         1,  0,  1,   9.0, 2.0, 11.0, 88, 5, 200, 3.0, 1.0, 0.0, 0,    500, 0,  3),
    ("Twin Revolver",        1,  1,  2,  12.0, 2.4, 11.5, 89, 6, 220, 3.5, 1.0, 0.0, 0,   1300, 1,  6),
    ("Street Sweeper SMG",   2,  1,  2,  13.0, 3.4, 12.0, 89, 7, 250, 4.0, 1.0, 0.0, 0,   2500, 1, 10),
    ("Ranger Carbine",       2,  2,  3,  20.0, 3.0, 13.0, 90, 8, 280, 4.5, 1.0, 0.0, 0,   3500, 1, 13),
    ("Buckshot Breaker",     2, 49,  4,  34.0, 2.2, 13.5, 91, 9, 300, 5.0, 1.0, 0.0, 3,   5500, 1, 18),
    ("Thunder Rifle",        2,  2,  3,  34.0, 3.6, 14.0, 92, 10, 330, 5.5, 1.0, 0.0, 2,  9500, 1, 23),
    ("Grenade Thrower",      3, 50,  5,  66.0, 2.4, 14.0, 92, 11, 360, 6.0, 1.5, 2.5, 0,  14000, 2, 27),
    ("Storm Minigun",        3, 49,  2,  34.0, 7.5, 14.5, 93, 12, 420, 7.0, 1.0, 0.0, 0,  21000, 2, 31),
    ("Plasma Lancer",        3, 50,  6,  95.0, 3.5, 15.5, 94, 13, 480, 8.0, 1.5, 2.0, 3,  30000, 2, 36),
    ("Apex Devastator",      3, 50,  6, 135.0, 4.0, 16.0, 95, 15, 560, 9.0, 1.5, 3.0, 3,      0, 0,  0),
]

# Hero stages 1..5; row k also gives the stamina cost of skill k.
HEROES = [
    # hp,  armor, rec, speed, strRec, skillCost, price, potions, rank
    (120,   2.0, 2.5, 4.0, 1.0, 30,    800, 1,  5),
    (220,   4.0, 3.5, 4.2, 1.2, 35,    900, 1,  6),
    (360,   7.0, 5.0, 4.4, 1.4, 40,   1100, 1,  8),
    (540,  11.0, 7.0, 4.6, 1.7, 45,   2200, 1, 10),
    (800,  16.0, 9.5, 4.8, 2.0, 50,      0, 0,  0),
]
HERO_NAMES = ["Scavenger", "Ranger", "Warden", "Vanguard", "Last Light"]

# Pet stages 1..10; type chooses the cry: 1 wolf, 2 tiger, 3 snake, 4 raptor, 5 leopard, 6 tyrannosaur.
PETS = [
    # name,              type, mode, hp,  armor, rec, hit, atk,  dly, reach, radio, walk, run, price, pot, rank
    ("Stray Wolf",          1, 0,  220,  2.0,  5.0, 85,   6.0, 1.0, 1.4, 0.4, 1.5, 5.0,    400, 0,  2),
    ("Grey Wolf",           1, 0,  340,  4.0,  8.0, 86,   9.0, 1.0, 1.5, 0.45, 1.5, 5.2,    600, 0,  3),
    ("Spitting Cobra",      3, 1,  560,  7.0, 14.0, 88,  12.0, 1.1, 8.0, 0.4, 1.4, 5.0,   1000, 0,  4),
    ("Spotted Leopard",     5, 0, 1000, 12.0, 25.0, 88,  16.0, 0.9, 1.6, 0.5, 1.6, 5.6,   1100, 1,  5),
    ("Striped Tiger",       2, 0, 1600, 18.0, 40.0, 89,  24.0, 1.1, 1.8, 0.6, 1.6, 5.6,   2200, 2,  9),
    ("Swift Raptor",        4, 0, 2300, 25.0, 58.0, 90,  30.0, 1.0, 1.7, 0.55, 1.8, 6.2,  4000, 2, 11),
    ("King Cobra",          3, 1, 3000, 32.0, 75.0, 91,  40.0, 1.1, 9.0, 0.45, 1.5, 5.4,  6500, 2, 17),
    ("White Tiger",         2, 0, 4000, 40.0, 100.0, 92, 52.0, 1.1, 1.9, 0.65, 1.7, 5.8,  8000, 1, 22),
    ("Alpha Raptor",        4, 0, 5000, 50.0, 125.0, 93, 66.0, 1.0, 1.8, 0.6, 1.9, 6.4,  9500, 1, 26),
    ("Young Tyrant",        6, 0, 6200, 60.0, 155.0, 94, 88.0, 1.2, 2.2, 0.8, 1.8, 6.0,     0, 0,  0),
]

MAX_RANK = 20


def talent_rows(kind):
    """Rows for talents 1..5 at ranks 0..20, id = tid * 100 + rank + 1."""
    # inc(rank): total bonus at that rank; base price of the first step.
    if kind == "hero":
        spec = {1: ("Swift Feet", lambda r: 0.05 * r, 60),
                2: ("Toughness", lambda r: 10 * r + r * r, 80),
                3: ("Regeneration", lambda r: 0.4 * r, 60),
                4: ("Iron Skin", lambda r: 0.8 * r, 80),
                5: ("Second Wind", lambda r: 0.039 * r, 50)}
    elif kind == "pet":
        spec = {1: ("Pounce", lambda r: 0.06 * r, 30),
                2: ("Thick Hide", lambda r: 20 * r + 2 * r * r, 45),
                3: ("Lick Wounds", lambda r: 0.5 * r, 35),
                4: ("Fangs", lambda r: 1.5 * r + 0.15 * r * r, 50),
                5: ("Hard Scales", lambda r: 0.8 * r, 40)}
    else:
        spec = {1: ("Big Magazine", lambda r: 15 * r, 40),
                2: ("Fast Recharge", lambda r: 0.3 * r, 40),
                3: ("Long Barrel", lambda r: 1.5 * r, 35),
                4: ("Keen Sight", lambda r: 0.75 * r, 50),
                5: ("Overcharge", lambda r: 2.0 * r + 0.35 * r * r, 60)}
    rows = []
    for tid in range(1, 6):
        name, inc, base = spec[tid]
        for rank in range(0, MAX_RANK + 1):
            # The step price grows with the rank; rank 20 cannot be raised.
            price = 0 if rank == MAX_RANK else int(round(base * (rank + 1) ** 1.5 / 10.0) * 10)
            rows.append({"id": tid * 100 + rank + 1, "name": name, "tid": tid, "level": rank, "tp": tid,
                         "inc": round(inc(rank), 3), "price": price, "p0": 0.0})
    return rows


# --------------------------------------------------------------------------
# Enemies. div = creature family (cries, rallying): 0, 1, 5 zombies, 2 snakes,
# 3 rats, 4 leopards, 6 big cats, 7 wolves, 8 tyrannosaurs, 9 raptors.
# Ordinary templates: id 1 and 2 "Prefabs/Monster/1|2/<1..10>", id 11
# "Prefabs/Monster/<11..13>", id 21 "Prefabs/Monster/<21..23>", others
# "Prefabs/Monster/<model>". Bosses "Prefabs/Monster/boss/<model>" with model = id.
# Row 3 gives the statistics of every elite.
ENEMIES = [
    # id, name,              model, div, cry, dly, prank, dcold, dpois, hp,  atk, reach, far, radio, walk, run, scope, atkSt, high
    (1, "Shambler",            1, 0, 8.0, 1.6, 0, 0, 0,   60,  9.0, 1.3,  9.0, 0.40, 0.6, 2.6, 9, 0.8, 1.5),
    (2, "Runner",              2, 1, 8.0, 1.2, 0, 0, 0,   45,  7.0, 1.3,  9.0, 0.40, 0.8, 3.6, 10, 0.6, 1.5),
    (3, "Mutant Elite",        3, 5, 10.0, 1.5, 2, 0, 0, 200,  6.0, 1.8, 11.0, 0.60, 0.8, 3.4, 12, 0.7, 1.9),
    (4, "Bloater",             4, 5, 6.0, 2.0, 1, 0, 1,  150, 14.0, 1.5,  8.0, 0.60, 0.5, 2.0, 8, 1.1, 1.6),
    (5, "Spitter",             5, 5, 9.0, 1.4, 2, 0, 1,   50,  8.0, 1.3, 10.0, 0.40, 0.7, 2.8, 12, 0.7, 1.5),
    (6, "Sewer Rat",           6, 3, 7.0, 0.9, 0, 0, 0,   25,  5.0, 1.0,  6.0, 0.30, 1.2, 4.2, 8, 0.4, 0.3),
    (7, "Viper",               7, 2, 7.0, 1.3, 3, 0, 1,   40,  9.0, 1.2,  9.0, 0.30, 0.9, 3.0, 9, 0.6, 0.3),
    (8, "Leopard",             8, 4, 9.0, 1.1, 0, 0, 0,   90, 13.0, 1.6,  8.0, 0.50, 1.2, 5.0, 12, 0.5, 0.8),
    (9, "Tiger",               9, 6, 9.0, 1.4, 0, 0, 0,  160, 20.0, 1.8,  8.0, 0.70, 1.1, 4.6, 12, 0.7, 1.0),
    (11, "Wolf",              11, 7, 10.0, 1.0, 0, 0, 0,  70, 10.0, 1.5,  8.0, 0.45, 1.2, 4.8, 12, 0.5, 0.8),
    (14, "Acid Hurler",       14, 5, 9.0, 1.5, 3, 0, 1,   60, 7.5, 1.3, 11.0, 0.45, 0.7, 2.8, 13, 0.8, 1.6),
    (21, "Raptor",            21, 9, 11.0, 1.0, 0, 0, 0, 110, 15.0, 1.7,  8.0, 0.55, 1.4, 5.2, 13, 0.5, 1.2),
    (101, "Rotjaw the Butcher", 101, 0, 14.0, 1.8, 1, 0, 0,  260, 4.75, 2.2, 12.0, 1.00, 0.7, 3.0, 14, 0.9, 2.4),
    (102, "Sewer Queen",       102, 3, 14.0, 1.2, 2, 0, 0,  420, 11.5, 2.0, 11.0, 0.90, 0.9, 3.8, 14, 0.6, 1.0),
    (103, "King Viper",        103, 2, 14.0, 1.6, 4, 0, 1,  650, 12.0, 2.4, 13.0, 1.00, 1.0, 3.6, 15, 0.8, 1.2),
    (104, "Ghost Leopard",     104, 4, 15.0, 1.2, 0, 1, 0,  1000, 18.0, 2.2, 12.0, 0.90, 1.4, 5.4, 15, 0.6, 1.2),
    (105, "Plague Colossus",   105, 5, 15.0, 2.2, 2, 0, 1,  850, 20.5, 2.8, 14.0, 1.40, 0.6, 2.6, 15, 1.2, 3.0),
    (106, "Sabretooth",        106, 6, 15.0, 1.4, 0, 0, 0,  1300, 17.0, 2.6, 12.0, 1.20, 1.3, 5.0, 16, 0.7, 1.6),
    (107, "Frost Wolf Alpha",  107, 7, 16.0, 1.1, 0, 1, 0,  1300, 20.75, 2.4, 12.0, 1.10, 1.4, 5.6, 16, 0.5, 1.4),
    (108, "Raptor Matriarch",  108, 9, 16.0, 1.1, 0, 0, 0,  760, 17.5, 2.6, 12.0, 1.10, 1.5, 5.8, 16, 0.5, 1.8),
    (109, "Gravemother",       109, 1, 16.0, 1.9, 3, 1, 1,  1000, 15.5, 3.0, 15.0, 1.40, 0.8, 3.2, 17, 1.0, 3.0),
    (110, "Tyrant Rex",        110, 8, 18.0, 1.8, 0, 1, 1,  650, 14.25, 3.4, 14.0, 1.80, 1.0, 4.6, 18, 0.9, 3.4),
]

# --------------------------------------------------------------------------
# Cities: ten chapters of 2, 3, 4 and then 5 cities; the last city of each
# chapter is its boss city. Chapter k uses boss 100 + k.
CHAPTER_SIZES = [2, 3, 4, 5, 5, 5, 5, 5, 5, 5]
COIN_START = 12         # coin value of kills and clears in the first city
COIN_GROWTH = 1.10      # and its growth per city
LIFE_GROWTH = 1.065     # enemy hit points factor (bossLife), per city
# and a factor per chapter on top: the first chapter's few slow zombies last long enough for a
# city to be learnt; the middle chapters' ranged packs stay short (their reach is what kills);
# the last chapters' fights last as long as the genre's levels.
CHAPTER_LIFE = {1: 2.2, 2: 1.5, 3: 1.1, 4: 1.18, 5: 1.27, 6: 1.37, 7: 1.48, 8: 1.67, 9: 1.9, 10: 2.0}
DAMAGE_GROWTH = 1.028   # enemy attack factor (bossDamage), per city
BOSS_LIFE = 1.2         # extra factors of a chapter's boss city
BOSS_DAMAGE = 1.0       # the boss itself is the damage spike; its escort hits as usual
# Ordinary enemies per birth point by chapter: more enemies come from more birth points, not
# bigger packs, except in the first chapter (two points) and the last ones.
CHAPTER_DEN = {1: 5, 2: 4, 3: 3, 4: 3, 5: 4, 6: 4, 7: 5, 8: 6, 9: 6, 10: 7}
# Ordinary enemy entries (enemy id, attack mode, poison type) by chapter theme.
# Attack modes: 0 melee, 1 ranged, 2 spread of three, 3 homing. Poison: 0 plain, 1 ice, 2 poison.
CHAPTER_POOLS = {
    1: ["1,0,0", "1,0,0", "2,0,0"],
    2: ["1,0,0", "2,0,0", "6,0,0", "6,0,0"],
    3: ["1,0,0", "2,0,0", "5,1,0", "4,0,0"],
    4: ["2,0,0", "4,0,2", "5,1,2", "6,0,0", "11,0,0"],
    5: ["7,0,2", "7,1,2", "6,0,0", "1,0,1", "5,2,2"],
    6: ["8,0,0", "11,0,0", "11,0,0", "9,0,0", "14,1,2"],
    7: ["11,0,1", "9,0,1", "5,1,1", "1,0,1", "14,2,1"],
    8: ["21,0,0", "21,0,0", "7,1,2", "8,0,0", "14,3,2"],
    9: ["1,0,0", "2,0,2", "4,0,2", "5,1,2", "14,1,0", "9,0,0"],
    10: ["21,0,0", "9,0,1", "8,0,0", "14,1,2", "5,2,1", "4,0,2", "11,0,0"],
}
ELITES_MAX = 3           # elites of a boss city
ELITES_MAX_ORDINARY = 2  # of an ordinary one (three beside seven packs made city 38 the wall of the game)
# Attack modes and poison types elites take in turn.
ELITE_MODES = [0, 0, 1, 0, 1]
ELITE_POISONS = [0, 2, 0]
# Boss attack mode and poison by chapter.
BOSS_STYLE = {1: "1,0", 2: "1,0", 3: "1,2", 4: "1,1", 5: "1,2", 6: "1,0", 7: "3,0", 8: "1,0", 9: "3,2", 10: "2,1"}


def chapter_of(city):
    n = 0
    for ch, size in enumerate(CHAPTER_SIZES, 1):
        n += size
        if city <= n:
            return ch, city == n, city - (n - size)
    raise ValueError(city)


def birth_points(city):
    """Enemy birth points of a city's scene: 2 in the first city, up to 7."""
    return min(7, 2 + (city + 3) // 8)


def city_rows():
    rows = []
    for cid in range(1, 45):
        ch, boss, idx = chapter_of(cid)
        bps = birth_points(cid)
        pool = CHAPTER_POOLS[ch]
        # Each birth point gets a rotating slice of the chapter's pool, so the
        # points of one city differ from one another.
        plists = []
        for b in range(7):
            if b >= bps:
                plists.append("")
                continue
            k = 2 if len(pool) < 5 else 3
            entries = [pool[(b * 2 + cid + j) % len(pool)] for j in range(k)]
            plists.append("#".join(entries))
        den = CHAPTER_DEN[ch]
        # Strength: a steady climb, a small step at each chapter start; the
        # boss city of a chapter hits harder and lasts longer.
        life = LIFE_GROWTH ** (cid - 1) * CHAPTER_LIFE[ch]
        dmg = DAMAGE_GROWTH ** (cid - 1)
        if boss:
            life *= BOSS_LIFE
            dmg *= BOSS_DAMAGE
        elites = []
        if ch >= 2:
            # A boss city brings no extra elites: the boss is its spike.
            count = min(ELITES_MAX if boss else ELITES_MAX_ORDINARY, (ch + idx) // 4)
            for e in range(count):
                model = (cid * 3 + e * 5) % 18 + 1
                # Spread and homing shots are the bosses' (beside a pack they were the walls of
                # the campaign); ice too, which takes the hero's legs.
                mode = ELITE_MODES[(cid + e) % len(ELITE_MODES)] if ch >= 3 and boss else 0
                poison = ELITE_POISONS[(cid + 2 * e) % len(ELITE_POISONS)] if ch >= 4 else 0
                elites.append("%d,%d,%d" % (model, mode, poison))
        boss_list = ""
        if boss:
            boss_list = "%d,%d,%s" % (bps, 100 + ch, BOSS_STYLE[ch])
        coin = int(round(COIN_START * COIN_GROWTH ** (cid - 1)))
        night = 1 if (cid % 4 == 3 or ch in (5, 9) or cid == 44) else 0
        fog = 1 if (cid % 3 == 2 or ch == 7) else 0
        rows.append({
            "id": cid, "name": "%d-%d" % (ch, idx), "chapter": ch, "isboss": 1 if boss else 0,
            "scene": "city%02d" % cid, "env1": night, "env2": fog, "hard": round(life, 2),
            "rewardCoin": int(round(40 * coin, -1)) if boss else 0,
            "coin": coin, "denEnemy": den, "elite": "#".join(elites), "boss": boss_list,
            "p1": plists[0], "p2": plists[1], "p3": plists[2], "p4": plists[3], "p5": plists[4],
            "p6": plists[5], "p7": plists[6], "evd": round(min(12.0, (cid - 1) * 0.3), 1),
            "bossLife": round(life, 3), "bossDamage": round(dmg, 3)})
    return rows


KILLS = [
    # boss, money, chapter, name,                 py,    rot, scale
    (101, 800, 1, "Rotjaw the Butcher", -0.6, 160, 0.55),
    (102, 1400, 2, "Sewer Queen", -0.4, 150, 0.6),
    (103, 2200, 3, "King Viper", -0.3, 140, 0.45),
    (104, 3200, 4, "Ghost Leopard", -0.4, 150, 0.5),
    (105, 4500, 5, "Plague Colossus", -0.7, 160, 0.35),
    (106, 6000, 6, "Sabretooth", -0.5, 150, 0.45),
    (107, 7800, 7, "Frost Wolf Alpha", -0.5, 150, 0.45),
    (108, 9800, 8, "Raptor Matriarch", -0.6, 150, 0.4),
    (109, 12500, 9, "Gravemother", -0.7, 160, 0.35),
    (110, 16000, 10, "Tyrant Rex", -0.8, 140, 0.3),
]


def tables():
    guns = []
    for i, g in enumerate(GUNS, 1):
        name, typ, snd, bullet, atk, spd, dist, hit, crit, energy, rec, cost, blast, refl, price, pot, rank = g
        guns.append({"id": i, "modelID": i, "name": name, "desc": name, "cost": cost, "param0": 0.0,
                     "type": typ, "sound": snd, "bullet": bullet, "coldCost": 0, "energyRec": rec,
                     "energy": energy, "blast": blast, "reflect": refl, "lizi": 1 if bullet >= 5 else 0,
                     "price": price, "price1": pot, "level": rank, "atk": atk, "dmg": round(atk * spd, 1),
                     "hit": hit, "shotDist": dist, "shotSpd": spd, "bulletSpeed": 40.0 + 2 * i, "crit": crit,
                     "showOffx": round(-0.05 * (typ - 1), 2)})
    heroes = []
    for i, h in enumerate(HEROES, 1):
        hp, armor, rec, speed, srec, skill, price, pot, rank = h
        heroes.append({"id": i, "modelID": i, "name": HERO_NAMES[i - 1], "price": price, "price1": pot,
                       "level": rank, "skillCost": skill, "strminaRec": srec, "hp": hp, "armor": armor,
                       "cureCost": i, "recovery": rec, "speed": speed, "shotSpd": 1.0})
    pets = []
    for i, p in enumerate(PETS, 1):
        name, typ, mode, hp, armor, rec, hit, atk, dly, reach, radio, walk, run, price, pot, rank = p
        pets.append({"id": i, "name": name, "price": price, "price1": pot, "type": typ, "atkMode": mode,
                     "level": rank, "hp": hp, "armor": armor, "recovery": rec, "modelID": i, "hit": hit,
                     "crit": 0.0, "atk": atk, "dmg": round(atk / dly, 1), "atkRadio": reach, "radio": radio,
                     "atkDealy": dly, "walkSpeed": walk, "runSpeed": run, "dmgTime": round(dly * 0.5, 2)})
    enemies = []
    for e in ENEMIES:
        (eid, name, model, div, cry, dly, prank, dcold, dpois, hp, atk, reach, far, radio, walk, run, scope,
         st, high) = e
        enemies.append({"id": eid, "name": name, "model": model, "type": 2 if eid > 100 else 1, "div": div,
                        "cryRange": cry, "fly": 0, "atkDealy": dly, "poisonMode": 1 if prank else 0,
                        "poisonRank": prank, "dcold": dcold, "dpoison": dpois, "hp": hp, "atk": atk,
                        "atkRadio": reach, "atkRadioFar": far, "radio": radio, "walkSpeed": walk,
                        "runSpeed": run, "scope": scope, "atkStTime": st, "high": high})
    kills = [{"id": i, "mid": k[0], "money": k[1], "chapter": k[2], "name": k[3], "py": k[4], "rot": k[5],
              "scale": k[6]} for i, k in enumerate(KILLS, 1)]
    return {
        "gun": (GUN_COLS, guns),
        "hero": (HERO_COLS, heroes),
        "pet": (PET_COLS, pets),
        "talentHero": (TALENT_COLS, talent_rows("hero")),
        "talentPet": (TALENT_COLS, talent_rows("pet")),
        "talentGun": (TALENT_COLS, talent_rows("gun")),
        "enemy": (ENEMY_COLS, enemies),
        "city": (CITY_COLS, city_rows()),
        "kill": (KILL_COLS, kills),
    }
