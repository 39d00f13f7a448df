"""The 44 city scenes, laid out from a few parameters per city row.

Layout: a grid of C x R blocks separated by streets. The streets form a closed
grid, so every point on them reaches every other; blocks hold buildings,
parks, yards or water and never reach into the street. The hero's born points
lie on the south street, the exit marker on the north street, and the enemy
birth points on the inner crossings and open blocks. The camera looks north
from the south (the born points face +Z), so the walls the camera may look
through are put on the see-through layer.

Each city gets a theme (streets, park, docks, industrial yard or ruins) from
its position in its chapter, a block mix drawn from the theme with a random
generator seeded by the city id (so output is stable), and sky, ground and
fog colours from the theme and the row's night and fog columns.

What makes a city a place (places.py): the chapter's landmark takes the block
east of the hero's start; a boss city's top row of blocks is its arena, with the
gate the boss comes out of; from city 6 on the ordinary cities take in turn the
plain grid, a river along a middle street with a bridge at every crossing, or a
ring road round a park with a bandstand.
"""
import math
import random

import places
from core import LAYER_GROUND, LAYER_SEE_THROUGH, light, mesh, node, part, shade, mix
from props import (CAR_COLORS, CONTAINER_COLORS, box_collider, building, decal, fence, ground, wall, water)

P = 18.0          # block pitch (block + street) [wu]
STREET = 6.0      # street width between blocks [wu]
BLOCK = P - STREET

THEMES = ["streets", "park", "docks", "industrial", "ruins"]

PALETTES = {
    "streets": {"ground": "#7a7a72", "street": "#4a4a50", "walk": "#9a968a",
                "buildings": ["#d8c8a8", "#c8a078", "#a8b8c8", "#e0d0b8", "#b87860", "#8aa0b0", "#d0b080"],
                "sky": "#9ac4e8", "fog": "#b8c8d8", "ambient": [0.5, 0.5, 0.55]},
    "park": {"ground": "#6a9a4a", "street": "#8a7a60", "walk": "#b0a080",
             "buildings": ["#e8d8b8", "#c8a880", "#a8c0a0", "#d8b8a0"],
             "sky": "#a8d4f0", "fog": "#c8dcc8", "ambient": [0.52, 0.55, 0.5]},
    "docks": {"ground": "#8a8678", "street": "#5a5850", "walk": "#a09a88",
              "buildings": ["#b86a4a", "#8a9aa8", "#c8b898", "#6a7a8a"],
              "sky": "#b0d0e8", "fog": "#c0d0dc", "ambient": [0.5, 0.52, 0.58]},
    "industrial": {"ground": "#7a7468", "street": "#4a4640", "walk": "#8a8478",
                   "buildings": ["#a89878", "#8a8a90", "#b08050", "#707880", "#c0a060"],
                   "sky": "#c8c0a8", "fog": "#b0a890", "ambient": [0.52, 0.5, 0.46]},
    "ruins": {"ground": "#7a6a58", "street": "#5a5048", "walk": "#8a7a68",
              "buildings": ["#9a8a78", "#8a7a6a", "#a09080", "#7a6a60"],
              "sky": "#c8a888", "fog": "#a89078", "ambient": [0.5, 0.45, 0.42]},
}

BLOCK_KINDS = {
    "streets": ["tower", "tower", "shops", "shops", "parking", "plaza", "tower", "park", "houses"],
    "park": ["park", "park", "pond", "plaza", "shops", "park", "grove", "houses"],
    "docks": ["warehouse", "containers", "containers", "shops", "parking", "warehouse"],
    "industrial": ["warehouse", "tanks", "containers", "yard", "warehouse", "tanks"],
    "ruins": ["ruin", "ruin", "rubble", "grove", "ruin", "parking", "houses"],
}


def city_theme(row):
    """Theme by position in the chapter and the chapter number, so neighbours differ."""
    cid, ch = int(row["id"]), int(row["chapter"])
    return THEMES[(ch + cid * 2) % len(THEMES)]


LAYOUTS = ["grid", "river", "ring"]


def city_layout(row):
    """The street plan: the first chapters and the boss cities keep the plain grid (a boss city's
    top row is its arena); from city 6 on the ordinary cities take the grid, a river with a bridge
    at every crossing, or a ring road round a park in turn."""
    cid = int(row["id"])
    if int(row["isboss"]) != 0 or cid < 6:
        return "grid"
    return LAYOUTS[cid % len(LAYOUTS)]


def needed_birth_points(row):
    n = 0
    for k in range(1, 8):
        if row.get("p%d" % k, "").strip():
            n = k
    for e in filter(None, row.get("boss", "").split("#")):
        n = max(n, int(e.split(",")[0]))
    if row.get("elite", "").strip():
        n = max(n, 1)
    return max(n, 1)


class Layout:
    def __init__(self, cols, rows):
        self.C, self.R = cols, rows
        self.w = cols * P
        self.d = rows * P

    def line_x(self, k):
        return (k - self.C / 2.0) * P

    def line_z(self, l):
        return l * P

    def block_centre(self, i, j):
        return (self.line_x(i) + P / 2, self.line_z(j) + P / 2)


def city(row, put_scene):
    cid = int(row["id"])
    rnd = random.Random(1000 + cid)
    theme = city_theme(row)
    pal = PALETTES[theme]
    night = int(row["env1"]) > 0
    fog = int(row["env2"]) > 0
    boss_city = int(row["isboss"]) != 0
    nbirth = needed_birth_points(row)
    # Bigger maps as the game goes on and as more birth points are needed.
    cols = 3 + (1 if cid > 10 else 0) + (1 if nbirth >= 6 and cid > 25 else 0)
    rows = max(3, min(6, 2 + (nbirth + 1) // 2))
    L = Layout(cols, rows)
    layout = city_layout(row)
    # The river runs along a middle east-west street, a bridge at every crossing: a street that
    # ended at the water would be a dead end to be cornered in.
    river_l = L.R // 2
    bridges = list(range(L.C + 1))
    # The ring road's park: the inner blocks with the streets between them.
    park = (1, L.C - 2, 1, L.R - 2)   # blocks i0..i1, j0..j1
    in_park = lambda i, j: layout == "ring" and park[0] <= i <= park[1] and park[2] <= j <= park[3]
    park_x = (L.line_x(park[0]) + STREET / 2, L.line_x(park[1] + 1) - STREET / 2)
    park_z = (L.line_z(park[2]) + STREET / 2, L.line_z(park[3] + 1) - STREET / 2)
    park_c = ((park_x[0] + park_x[1]) / 2, (park_z[0] + park_z[1]) / 2)

    nodes = []
    # --- ground, streets, sidewalks ---------------------------------------
    margin = 10
    env = [ground("Ground", L.w + 2 * margin, L.d + 2 * margin + P, pal["ground"],
                  pos=(0, 0, L.d / 2 - P / 4))]
    streets = []
    for k in range(L.C + 1):
        streets.append(decal("streetX%d" % k, STREET, L.d + STREET, pal["street"], (L.line_x(k), L.d / 2)))
    for l in range(L.R + 1):
        streets.append(decal("streetZ%d" % l, L.w + STREET, STREET, pal["street"], (0, L.line_z(l)), y=0.025))
        for k in range(L.C):
            streets.append(decal("dash%d_%d" % (l, k), 2.5, 0.2, "#e8e0a0", (L.line_x(k) + P / 2, L.line_z(l)), y=0.03))
    env.append(node("Streets", children=streets))

    # --- perimeter: a low wall round the map, tall at the back --------------
    edge = []
    x0, x1 = L.line_x(0) - STREET / 2 - 0.5, L.line_x(L.C) + STREET / 2 + 0.5
    z0, z1 = L.line_z(0) - STREET / 2 - 4.5, L.line_z(L.R) + STREET / 2 + 4.5
    wc = shade(pal["buildings"][0], 0.7)
    edge.append(wall("wallS", x1 - x0, 1.2, wc, (0, 0, z0), see_through=True))
    edge.append(wall("wallN", x1 - x0, 5.0, wc, (0, 0, z1)))
    edge.append(wall("wallW", z1 - z0, 3.0, wc, ((x0), 0, (z0 + z1) / 2), rot=(0, 90, 0), see_through=True))
    edge.append(wall("wallE", z1 - z0, 3.0, wc, ((x1), 0, (z0 + z1) / 2), rot=(0, 90, 0), see_through=True))
    env.append(node("Edge", children=edge))

    # --- blocks --------------------------------------------------------------
    rnd_place = random.Random(8000 + cid)   # the layout's own pieces, so they never shift the blocks
    # Crossings inside the park stay open for birth points (trees and the bandstand keep off them).
    keep_clear = [(L.line_x(k), L.line_z(l)) for k in range(L.C + 1) for l in range(L.R + 1)]
    buildings, optional, trees = [], [], []
    kinds = BLOCK_KINDS[theme]
    terrace = (rnd.randrange(L.C), rnd.randrange(1, L.R))   # the raised floor with its marker
    if boss_city and terrace[1] == L.R - 1:
        terrace = (terrace[0], L.R - 2)   # the top row is the arena
    if in_park(*terrace):
        terrace = (0, terrace[1])   # the park is open ground
    # The chapter's landmark takes the block east of the hero's start, in the first view.
    landmark_at = (L.C // 2, 0)
    open_blocks = []
    for j in range(L.R):
        for i in range(L.C):
            cx, cz = L.block_centre(i, j)
            if (i, j) == terrace:
                buildings.append(terrace_block("terrace", cx, cz, pal, rnd))
                continue
            kind = kinds[rnd.randrange(len(kinds))]
            if theme == "docks" and i == L.C - 1 and j % 2 == 0:
                kind = "quay"
            replaced = (i, j) == landmark_at or (boss_city and j == L.R - 1) or in_park(i, j)
            # A replaced block is still drawn (and thrown away) so the rest of the city keeps its looks.
            sink = ([], [], []) if replaced else (buildings, optional, trees)
            lair = make_block(kind, "block%d_%d" % (i, j), cx, cz, pal, rnd, night, *sink)
            if (i, j) == landmark_at:
                lm_name, lm_node, lm_lair = places.landmark(int(row["chapter"]), cx, cz, pal,
                                                            random.Random(7000 + cid), night)
                buildings.append(lm_node)
                lair = lm_lair if lair else None
            elif replaced:
                lair = None
            if lair:
                open_blocks.append(lair)
    if layout == "river":
        env.append(places.river(L.line_x(0) - STREET / 2 - 0.5, L.line_x(L.C) + STREET / 2 + 0.5, L.line_z(river_l),
                                [L.line_x(k) for k in bridges], pal, rnd_place))
    elif layout == "ring":
        env.append(places.park(park_x, park_z, pal, rnd_place, night, keep_clear))
    env.append(node("Buildings", children=buildings))

    # --- street furniture: lamps at the crossings, parked cars -------------
    for l in range(L.R + 1):
        for k in range(L.C + 1):
            if rnd.random() < 0.55:
                x, z = L.line_x(k) + STREET / 2 + 0.4, L.line_z(l) + STREET / 2 + 0.4
                env.append(node("lamp%d_%d" % (k, l), pos=(x, 0, z), template="Prefabs/Scenes/Prop/Lamp"))
                if night:
                    env.append(node("lampLight%d_%d" % (k, l), pos=(x, 3.9, z + 0.8),
                                    comps=[light("point", "#ffd890", 0.9, rng=9)]))
    for n in range(L.C * L.R // 2 + 1):
        k, l = rnd.randrange(1, L.C), rnd.randrange(1, L.R + 1)
        z = L.line_z(l - 1) + rnd.uniform(4, P - 4)
        x = L.line_x(k) + (STREET / 2 - 1.1) * (1 if rnd.random() < 0.5 else -1)
        if abs(x - L.line_x(L.C // 2)) < 4 and z < P * 1.2:
            continue   # keep the hero's start clear
        tpl = "Prefabs/Scenes/Prop/Wreck" if theme == "ruins" or rnd.random() < 0.2 else \
            "Prefabs/Scenes/Prop/Car%d" % (rnd.randrange(len(CAR_COLORS)) + 1)
        if layout == "ring" and park_x[0] - 1 < x < park_x[1] + 1 and park_z[0] - 1 < z < park_z[1] + 1:
            rnd.choice([0, 180]), rnd.uniform(-8, 8)   # the draws of a parked car, so the rest stays
            continue   # no parking in the park
        optional.append(node("car%d" % (n + 1), pos=(x, 0, z), rot=(0, rnd.choice([0, 180]) + rnd.uniform(-8, 8), 0),
                             template=tpl))

    # --- hero start, exit, triggers --------------------------------------------
    # The hero starts on a north-south street half a block in, so the first view shows streets and blocks.
    bx = L.line_x(L.C // 2)
    born = [node("BornPoint%d" % (k + 1), pos=(bx + dx, 0, P / 2 + dz)) for k, (dx, dz) in
            enumerate(((0, 0), (-1.5, -1.0), (1.5, -1.0)))]
    exit_z = L.line_z(L.R)
    exit_x = L.line_x(rnd.randrange(L.C + 1))
    marker = [
        node("endPostion", pos=(exit_x, 0.05, exit_z),
             comps=[mesh("cylinder", (3.2, 0.08, 3.2), "#ffffff", segments=20, emission="#404040", shadows=False)],
             children=[part("beam", "cylinder", (2.4, 6, 2.4), "#a0ffb0", pos=(0, 3, 0), segments=16,
                            emission="#208040", params={"_Alpha": 0.25}, shadows=False)]),
        node("startArraw", pos=(bx, 0.05, P / 2 + 2.5), template="Prefabs/Effect/StartArrow"),
    ]
    triggers = [node("entryStart", pos=(bx, 0, P), comps=[{"type": "SceneEntry", "mode": 1, "trigerPoint": "Triggers/entryStart",
                                                           "range": 4}])]
    if boss_city:
        # In a boss city the exit is the way home once the boss is down.
        triggers.append(node("entryHall", pos=(exit_x, 0, exit_z + 2.5),
                             comps=[{"type": "SceneEntry", "mode": 3, "trigerPoint": "Triggers/entryHall", "range": 2}],
                             children=[part("sign", "box", (1.4, 1.0, 0.1), "#40a0ff", pos=(0, 2.2, 0.8),
                                            emission="#2060a0")]))

    # --- the boss's arena -----------------------------------------------------------
    arena_z0 = L.line_z(L.R - 1) + STREET / 2
    if boss_city:
        gate_x = L.line_x(L.C // 2) + P / 2
        arena_node, boss_spawn = places.arena(x0 + 0.25, x1 - 0.25, arena_z0, z1 - 0.25,
                                              [L.line_x(k) for k in range(L.C + 1)], gate_x, pal,
                                              random.Random(9000 + cid), night, (exit_x, exit_z))
        env.append(arena_node)

    # --- enemy birth points --------------------------------------------------------
    spots = []
    for l in range(1, L.R + 1):
        for k in range(L.C + 1):
            z = L.line_z(l) - (0 if l < L.R else P / 2)
            if boss_city and z > arena_z0:
                continue   # the arena is the boss's
            if layout == "river" and l == river_l and k not in bridges:
                continue   # in the river
            if layout == "ring" and math.hypot(L.line_x(k) - park_c[0], z - park_c[1]) < 5:
                continue   # the bandstand
            spots.append((L.line_x(k), z, 90 if (k + l) % 2 else 0))
    rnd.shuffle(spots)
    spots = sorted(spots, key=lambda s: s[1])   # nearer ones first: early lists are the first wave
    # Spread over the map: take every n-th spot.
    step = max(1, len(spots) // max(1, nbirth))
    chosen = [spots[min(len(spots) - 1, k * step + step // 2)] for k in range(nbirth)]
    # Open blocks make roomier lairs for the later points.
    for b, (cx, cz) in zip(range(nbirth - 1, -1, -1), open_blocks):
        if b >= nbirth // 2:
            chosen[b] = (cx, cz, 0)
    if boss_city:
        # The boss comes out of its gateway, facing the arena.
        for e in filter(None, row.get("boss", "").split("#")):
            chosen[int(e.split(",")[0]) - 1] = (boss_spawn[0], boss_spawn[1], 180)
    birth = []
    for k, (x, z, yaw) in enumerate(chosen):
        birth.append(node("BornPoint%d" % (k + 1), pos=(x, 0, z), rot=(0, yaw, 0), scale=(5, 1, 4),
                          comps=[{"type": "BornPoint", "id": k + 1}]))

    # --- sun and sky --------------------------------------------------------------
    sun_yaw = rnd.uniform(-60, 60)
    sun = node("sun", rot=(48, sun_yaw, 0), comps=[light("directional", "#fff2d8", 1.05, shadows=True)])
    moon = node("moon", rot=(60, sun_yaw + 120, 0), comps=[light("directional", "#8aa0d0", 0.5)])

    scene_map = {
        "type": "SceneMap",
        "bornPoints": ["BornPoints/" + b["name"] for b in born],
        "enemyBornRoot": "EnemyBornRoot",
        "treeRoot": "Trees",
        "buildingRoot": "Props",
        "isRandomTree": True,
        "sun": "sun",
        "npcList": [],
        "endPostion": "Markers/endPostion",
        "startArraw": "Markers/startArraw",
    }
    nodes = [node("SceneMap", comps=[scene_map]),
             node("BornPoints", children=born),
             node("EnemyBornRoot", children=birth),
             node("Markers", children=marker),
             node("Triggers", children=triggers),
             sun, moon,
             node("Environment", children=env),
             node("Trees", children=trees),
             node("Props", children=optional)]
    amb = pal["ambient"]
    if night:
        amb = [a * 0.7 for a in amb]
    render = {"ambient": [round(a, 3) for a in amb], "skyColor": hexrgb(mix(pal["sky"], "#101828", 0.75) if night else pal["sky"])}
    if fog:
        render.update({"fog": True, "fogColor": hexrgb(pal["fog"] if not night else mix(pal["fog"], "#101820", 0.7)),
                       "fogStart": 14, "fogEnd": 60})
    put_scene(row["scene"], {"name": row["scene"], "render": render, "nodes": nodes},
              meta={"theme": theme, "cols": cols, "rows": rows, "birth": nbirth, "night": night, "fog": fog,
                    "landmark": lm_name, "arena": boss_city, "layout": layout})


def hexrgb(c):
    c = c.lstrip("#")
    return [round(int(c[i:i + 2], 16) / 255.0, 3) for i in (0, 2, 4)]


# ---------------------------------------------------------------------------
# Blocks. Each returns a clear ground point for a birth point when the block is
# open (a good lair), else None.

def make_block(kind, name, cx, cz, pal, rnd, night, buildings, optional, trees):
    half = BLOCK / 2
    if kind != "quay":   # sidewalk round the block (the quay is its own edge)
        buildings.append(decal(name + "_walk", BLOCK + 1.2, BLOCK + 1.2, pal["walk"], (cx, cz), y=0.035))
    col = lambda: pal["buildings"][rnd.randrange(len(pal["buildings"]))]
    if kind == "tower":
        w, d = rnd.uniform(7, BLOCK - 1), rnd.uniform(7, BLOCK - 1)
        h = rnd.uniform(9, 18)
        buildings.append(_at(building(name, w, d, h, col(), rnd, night_glow=night), cx, cz, rnd.choice([0, 90])))
        return None
    if kind == "shops":
        n = rnd.choice([2, 3])
        wpart = (BLOCK - 1) / n
        for k in range(n):
            h = rnd.uniform(4, 7)
            c = col()
            b = building("%s_shop%d" % (name, k + 1), wpart - 0.4, BLOCK - 3, h, c, rnd, night_glow=night,
                         roof=rnd.choice(["flat", "gable"]))
            b["children"].append(part("awning", "wedge", (wpart - 0.6, 0.5, 1.2), rnd.choice(["#d04a3a", "#3a8ad0", "#e0b030", "#4aa060"]),
                                      pos=(0, 2.8, -(BLOCK - 3) / 2 - 0.55), layer=LAYER_SEE_THROUGH))
            buildings.append(_at(b, cx - BLOCK / 2 + 0.5 + wpart * (k + 0.5), cz, 0))
        return None
    if kind == "houses":
        # Four cottages round a garden, a hedge along the street.
        ruined = pal is PALETTES["ruins"]
        buildings.append(decal(name + "_garden", BLOCK - 1, BLOCK - 1, "#6a9a4a" if not ruined else "#7a7050", (cx, cz),
                               y=0.04))
        roofs = ["#a04030", "#5a4a8a", "#3a6a8a", "#8a5a2a"]
        for k, (dx, dz) in enumerate(((-3, -3), (3, -3), (-3, 3), (3, 3))):
            b = building("%s_house%d" % (name, k + 1), 4.2, 4.0, rnd.uniform(2.8, 3.6), col(), rnd, roof="gable",
                         night_glow=night, ruined=ruined and rnd.random() < 0.6)
            for ch in b.get("children", []):
                if ch["name"] in ("roof", "roof2"):
                    ch["components"][0]["color"] = roofs[(k + len(name)) % len(roofs)]
            buildings.append(_at(b, cx + dx, cz + dz, rnd.choice([0, 90, 180, 270])))
        for k in range(2):
            optional.append(node("%s_bush%d" % (name, k + 1), pos=(cx + (k * 2 - 1) * 1.2, 0, cz - half + 0.8),
                                 template="Prefabs/Scenes/Prop/Bush%d" % (k % 3 + 1)))
        trees.append(node(name + "_tree", pos=(cx, 0, cz), template="Prefabs/Scenes/Prop/Tree%d" % (4 if ruined else 1)))
        return None
    if kind == "warehouse":
        b = building(name, BLOCK - 1, BLOCK - 3, rnd.uniform(5, 7), col(), rnd, windows=False, roof="gable")
        b["children"].append(part("door", "box", (4, 3.5, 0.1), "#5a5a60", pos=(0, 1.75, -(BLOCK - 3) / 2 - 0.06),
                                  layer=LAYER_SEE_THROUGH))
        # A roof fan that turns (level prop).
        h_roof = b["components"][0]["size"][1]
        b["children"].append(node("fan", pos=(2.5, h_roof + 0.9, 0), layer=LAYER_SEE_THROUGH,
                                  comps=[{"type": "RotItem", "turnspeed": 3 + rnd.random() * 3, "mode": 0}],
                                  children=[part("blade%d" % k, "box", (2.2, 0.06, 0.35), "#c0c0c8", rot=(0, 60 * k, 0),
                                                 layer=LAYER_SEE_THROUGH) for k in range(3)]))
        buildings.append(_at(b, cx, cz + 1, 0))
        for k in range(3):
            optional.append(node(name + "_crate%d" % (k + 1), pos=(cx - half + 1.5 + k * 1.5, 0, cz - half + 1),
                                 rot=(0, rnd.uniform(0, 30), 0), template="Prefabs/Scenes/Prop/Crate%d" % (k % 3 + 1)))
        return None
    if kind == "containers":
        for r in range(2):
            for k in range(3):
                if rnd.random() < 0.25:
                    continue
                x = cx - half + 2 + k * 3.6
                z = cz - half + 3.5 + r * 6.5
                t = "Prefabs/Scenes/Prop/Container%d" % (rnd.randrange(len(CONTAINER_COLORS)) + 1)
                buildings.append(node("%s_c%d_%d" % (name, r, k), pos=(x, 0, z), template=t))
                if rnd.random() < 0.4:
                    t2 = "Prefabs/Scenes/Prop/Container%d" % (rnd.randrange(len(CONTAINER_COLORS)) + 1)
                    buildings.append(node("%s_c%d_%d_top" % (name, r, k), pos=(x, 2.6, z), template=t2))
        return None
    if kind == "tanks":
        for k, (dx, dz) in enumerate(((-2.8, -2.5), (2.8, -2.5), (0, 3))):
            r = rnd.uniform(1.8, 2.4)
            h = rnd.uniform(4, 7)
            c = rnd.choice(["#d0d0d0", "#c0a060", "#a0b0c0"])
            buildings.append(node("%s_tank%d" % (name, k + 1), pos=(cx + dx, 0, cz + dz), layer=LAYER_SEE_THROUGH,
                                  comps=[mesh("cylinder", (2 * r, h, 2 * r), c, offset=(0, h / 2, 0), segments=12),
                                         box_collider((2 * r * 0.9, h, 2 * r * 0.9), (0, h / 2, 0))],
                                  children=[part("cap", "cylinder", (2 * r + 0.2, 0.3, 2 * r + 0.2), shade(c, 0.7),
                                                 pos=(0, h, 0), segments=12, layer=LAYER_SEE_THROUGH),
                                            part("band", "cylinder", (2 * r + 0.05, 0.4, 2 * r + 0.05), "#d04a2a",
                                                 pos=(0, h * 0.6, 0), segments=12, layer=LAYER_SEE_THROUGH)]))
        buildings.append(node(name + "_pipe", pos=(cx, 3.2, cz - 2.5), comps=[mesh("cylinder", (0.5, 5.6, 0.5), "#8a8a90",
                                                                                      rotation=(0, 0, 90), segments=8)]))
        return None
    if kind == "yard":
        buildings.append(_at(fence(BLOCK - 1), cx, cz - half + 0.5, 0))
        for k in range(6):
            optional.append(node("%s_barrel%d" % (name, k + 1), pos=(cx + rnd.uniform(-4, 4), 0, cz + rnd.uniform(-3, 4)),
                                 template="Prefabs/Scenes/Prop/Barrel%d" % (k % 4 + 1)))
        buildings.append(_at(building(name + "_shed", 4, 3.5, 3, col(), rnd, windows=False, roof="gable"),
                             cx + 3, cz + 3, 0))
        # A small wind turbine turning about its hub (level prop, x-axis mode).
        buildings.append(node(name + "_turbine", pos=(cx - 3.5, 0, cz + 3.5), layer=LAYER_SEE_THROUGH, comps=[
            {"type": "CapsuleCollider", "radius": 0.2, "height": 5, "center": [0, 2.5, 0], "nav": "obstacle"}],
            children=[part("mast", "cylinder", (0.25, 5.5, 0.25), "#d8d8d8", pos=(0, 2.75, 0), segments=6),
                      node("rotor", pos=(0, 5.5, -0.3), rot=(0, 90, 0), comps=[{"type": "RotItem", "turnspeed": 4, "mode": 1}],
                           children=[part("vane%d" % k, "box", (0.08, 2.4, 0.3), "#f0f0f0", rot=(120 * k, 0, 0),
                                          offset=(0, 1.1, 0)) for k in range(3)])]))
        return None
    if kind == "parking":
        buildings.append(decal(name + "_lot", BLOCK - 1, BLOCK - 1, "#3e3e44", (cx, cz), y=0.04))
        for k in range(5):
            buildings.append(decal("%s_line%d" % (name, k), 0.15, 4, "#e0e0e0", (cx - 4 + 2 * k, cz + 2), y=0.045))
        for k in range(rnd.randrange(2, 5)):
            t = "Prefabs/Scenes/Prop/Car%d" % (rnd.randrange(len(CAR_COLORS)) + 1)
            if pal is PALETTES["ruins"]:
                t = "Prefabs/Scenes/Prop/Wreck"
            optional.append(node("%s_car%d" % (name, k + 1), pos=(cx - 3 + 2 * k, 0, cz + 2), rot=(0, 180, 0), template=t))
        return (cx, cz - 3)
    if kind == "plaza":
        buildings.append(decal(name + "_tiles", BLOCK - 1, BLOCK - 1, "#c8b8a0", (cx, cz), y=0.04))
        buildings.append(node(name + "_fountain", pos=(cx, 0, cz),
                              comps=[mesh("cylinder", (4, 0.7, 4), "#b0a8a0", offset=(0, 0.35, 0), segments=16),
                                     box_collider((3.6, 0.8, 3.6), (0, 0.4, 0))],
                              children=[part("pool", "cylinder", (3.5, 0.05, 3.5), "#5aa0d8", pos=(0, 0.7, 0), segments=16,
                                             emission="#103050"),
                                        part("spout", "cylinder", (0.5, 1.8, 0.5), "#b0a8a0", pos=(0, 1.2, 0), segments=8),
                                        part("jet", "cone", (0.9, 1.0, 0.9), "#aee0ff", pos=(0, 2.4, 0), segments=8,
                                             params={"_Alpha": 0.6}, shadows=False)]))
        for k, (dx, dz) in enumerate(((-4, -4), (4, -4), (-4, 4), (4, 4))):
            optional.append(node("%s_bench%d" % (name, k + 1), pos=(cx + dx, 0, cz + dz), rot=(0, 45 + 90 * k, 0),
                                 template="Prefabs/Scenes/Prop/Bench"))
        return (cx, cz - 3.2)
    if kind in ("park", "grove"):
        buildings.append(decal(name + "_grass", BLOCK - 0.5, BLOCK - 0.5, shade(pal["ground"], 0.9) if kind == "grove"
                               else "#5a9a40", (cx, cz), y=0.04))
        n = 5 if kind == "park" else 8
        dead = pal is PALETTES["ruins"]
        for k in range(n):
            a = rnd.uniform(0, 2 * math.pi)
            rr = rnd.uniform(2.5, half - 1.2)
            kind_t = 4 if dead else rnd.choice([1, 1, 2, 3, 5])
            trees.append(node("%s_tree%d" % (name, k + 1), pos=(cx + math.cos(a) * rr, 0, cz + math.sin(a) * rr),
                              rot=(0, rnd.uniform(0, 360), 0), scale=[rnd.uniform(0.85, 1.2)] * 3,
                              template="Prefabs/Scenes/Prop/Tree%d" % kind_t))
        if kind == "park":
            for k in range(2):
                optional.append(node("%s_bench%d" % (name, k + 1), pos=(cx + (k * 2 - 1) * 2.5, 0, cz - 1), rot=(0, 0, 0),
                                     template="Prefabs/Scenes/Prop/Bench"))
            for k in range(3):
                optional.append(node("%s_bush%d" % (name, k + 1), pos=(cx + rnd.uniform(-4, 4), 0, cz + rnd.uniform(2, 4.5)),
                                     template="Prefabs/Scenes/Prop/Bush%d" % (k % 3 + 1)))
        return (cx, cz + 0.8) if kind == "park" else (cx, cz)
    if kind == "pond":
        buildings.append(decal(name + "_grass", BLOCK - 0.5, BLOCK - 0.5, "#5a9a40", (cx, cz), y=0.04))
        buildings.append(water(name + "_pond", BLOCK - 5, BLOCK - 6, (cx, 0, cz + 0.5), color="#4a90c8"))
        for k in range(4):
            trees.append(node("%s_tree%d" % (name, k + 1), pos=(cx + (-1) ** k * (half - 1.2), 0, cz + (k // 2 * 2 - 1) * (half - 1.4)),
                              template="Prefabs/Scenes/Prop/Tree%d" % rnd.choice([1, 3, 5])))
        return None
    if kind == "quay":
        buildings.append(water(name + "_water", BLOCK + 1, BLOCK + 1, (cx, 0, cz), color="#2f6aa0"))
        boat = "Prefabs/Scenes/Prop/Boat%d" % (rnd.randrange(3) + 1)
        buildings.append(node(name + "_boat", pos=(cx, 0, cz), rot=(0, rnd.uniform(-20, 20), 0), template=boat))
        for k in range(3):
            buildings.append(node("%s_bollard%d" % (name, k + 1), pos=(cx - half - 0.3, 0, cz - 4 + 4 * k),
                                  comps=[mesh("cylinder", (0.4, 0.7, 0.4), "#2a2a2a", offset=(0, 0.35, 0), segments=6)]))
        return None
    if kind == "ruin":
        c = col()
        h = rnd.uniform(4, 9)
        buildings.append(_at(building(name, rnd.uniform(6, BLOCK - 2), rnd.uniform(6, BLOCK - 2), h, c, rnd, ruined=True),
                             cx, cz, rnd.choice([0, 90])))
        optional.append(node(name + "_rubble", pos=(cx + rnd.uniform(-3, 3), 0, cz - half + 1.2),
                             template="Prefabs/Scenes/Prop/Rubble%d" % (rnd.randrange(3) + 1)))
        return None
    if kind == "rubble":
        for k in range(4):
            optional.append(node("%s_rubble%d" % (name, k + 1), pos=(cx + rnd.uniform(-3.5, 3.5), 0, cz + rnd.uniform(-3.5, 3.5)),
                                 template="Prefabs/Scenes/Prop/Rubble%d" % (k % 3 + 1)))
        for k in range(2):
            buildings.append(wall("%s_wall%d" % (name, k + 1), rnd.uniform(3, 6), rnd.uniform(1.5, 4), col(),
                                  (cx + (k * 2 - 1) * 3.5, 0, cz + rnd.uniform(-3, 3)), rot=(0, rnd.uniform(0, 180), 0)))
        return None
    raise ValueError(kind)


def terrace_block(name, cx, cz, pal, rnd):
    """A raised deck (2.4 high) with a ramp from the south street: a second floor
    with a floor marker on top, so the pet is brought up when the hero climbs."""
    h = 2.4
    deck_d = BLOCK - 6.5
    deck_z = cz + (BLOCK - deck_d) / 2 - 0.5
    ramp_len = 6.0
    c = shade(pal["walk"], 0.85)
    deck = node(name + "_deck", pos=(cx, 0, deck_z), layer=LAYER_GROUND,
                comps=[mesh("box", (BLOCK - 1, h, deck_d), c, offset=(0, h / 2, 0)),
                       box_collider((BLOCK - 1, h, deck_d), (0, h / 2, 0), nav="walkable")],
                children=[part("rail", "box", (BLOCK - 1, 0.9, 0.15), "#5a5a60", pos=(0, h + 0.45, deck_d / 2 - 0.1)),
                          part("planter", "box", (2, 0.8, 2), "#8a6a4a", pos=(-(BLOCK - 1) / 2 + 1.5, h + 0.4, 0)),
                          part("shrub", "sphere", (1.8, 1.2, 1.8), "#4a9a3a", pos=(-(BLOCK - 1) / 2 + 1.5, h + 1.2, 0),
                               segments=6),
                          node("floorMarker", pos=(2, h + 0.05, 0), comps=[{"type": "DropedItem", "isDrag": True}],
                               children=[part("glyph", "cylinder", (1.2, 0.03, 1.2), "#ffd040", emission="#806010",
                                              segments=12, shadows=False, params={"_Alpha": 0.6})])])
    # The wedge is full height at -Z; turned round it climbs northwards onto the deck.
    ramp_z = deck_z - deck_d / 2 - ramp_len / 2
    ramp = node(name + "_ramp", pos=(cx + 2.5, h / 2, ramp_z + 0.02), rot=(0, 180, 0), layer=LAYER_GROUND,
                comps=[mesh("wedge", (4, h, ramp_len), c),
                       {"type": "MeshCollider", "nav": "walkable"}])
    # The wedge's mesh is shifted (its centre of mass): keep the collider on the renderer shape.
    return node(name, children=[deck, ramp])


def _at(n, x, z, yaw):
    n["position"] = [round(x, 3), 0, round(z, 3)]
    if yaw:
        n["rotation"] = [0, yaw, 0]
    return n
