"""Scenery templates shared by the hall and the cities ("Prefabs/Scenes/Prop/...")
and the building pieces the city layouts place inline.

Props that block the way carry a collider marked as a navigation obstacle;
ground pieces carry walkable colliders. Every object that can stand between
the camera and the hero (buildings, walls, and every prop with a collider) goes
on the see-through layer, so the camera's x-ray pass fades it when it hides the
hero: the pass casts against colliders of that layer only.
"""
import random

from core import LAYER_GROUND, LAYER_SEE_THROUGH, mesh, node, part, shade


def box_collider(size=None, center=None, nav="obstacle", trigger=False):
    c = {"type": "BoxCollider", "nav": nav}
    if size is not None:
        c["size"] = [round(float(v), 3) for v in size]
    if center is not None and any(abs(v) > 1e-6 for v in center):
        c["center"] = [round(float(v), 3) for v in center]
    if trigger:
        c["isTrigger"] = True
    return c




# ---------------------------------------------------------------------------
# Trees (four kinds; all about 4-6 m tall)

TREE_KINDS = {
    1: ("#6b4a2e", ["#3f8f3a", "#4fa046"], "round"),     # broadleaf
    2: ("#5a3e26", ["#2f6f46", "#2a6040"], "pine"),      # conifer
    3: ("#7a5a3a", ["#c9a23a", "#d8b040"], "round"),     # autumn
    4: ("#4a3a2e", None, "dead"),                        # dead tree of the ruins
    5: ("#6b4a2e", ["#e07aa8", "#f0a0c0"], "round"),     # blossom
}


def tree(kind):
    trunk_c, leaves, shape = TREE_KINDS[kind]
    kids = [part("trunk", "cylinder", (0.35, 2.4, 0.35), trunk_c, pos=(0, 1.2, 0), segments=6)]
    if shape == "round":
        kids += [part("crown", "sphere", (2.6, 2.2, 2.6), leaves[0], pos=(0, 3.2, 0), segments=7),
                 part("crown2", "sphere", (1.6, 1.4, 1.6), leaves[1], pos=(0.6, 4.0, 0.3), segments=6)]
    elif shape == "pine":
        kids += [part("cone1", "cone", (2.8, 2.2, 2.8), leaves[0], pos=(0, 2.6, 0), segments=7),
                 part("cone2", "cone", (2.1, 1.9, 2.1), leaves[1], pos=(0, 3.7, 0), segments=7),
                 part("cone3", "cone", (1.3, 1.5, 1.3), leaves[0], pos=(0, 4.7, 0), segments=7)]
    else:
        kids += [part("branch1", "box", (0.15, 1.4, 0.15), trunk_c, pos=(0.35, 2.6, 0), rot=(0, 0, -35)),
                 part("branch2", "box", (0.12, 1.1, 0.12), trunk_c, pos=(-0.3, 2.9, 0.1), rot=(15, 0, 40)),
                 part("branch3", "box", (0.1, 0.9, 0.1), trunk_c, pos=(0, 3.2, -0.3), rot=(-30, 0, 0))]
    return node("Tree%d" % kind, layer=LAYER_SEE_THROUGH, comps=[{"type": "CapsuleCollider", "radius": 0.3, "height": 3,
                                         "center": [0, 1.5, 0], "nav": "obstacle"}], children=kids)


# ---------------------------------------------------------------------------
# Street furniture

CAR_COLORS = ["#d04a3a", "#3a7ad0", "#e0c040", "#f0f0f0", "#3a3a44", "#4aa060", "#e07a2a"]


def car(i, wrecked=False):
    c = "#5a4a40" if wrecked else CAR_COLORS[i % len(CAR_COLORS)]
    glass = "#3a3a3a" if wrecked else "#9ad0f0"
    kids = [part("chassis", "box", (1.8, 0.7, 4.0), c, pos=(0, 0.6, 0)),
            part("cabin", "box", (1.6, 0.6, 2.1), shade(c, 0.9), pos=(0, 1.25, -0.2)),
            part("windshield", "box", (1.5, 0.45, 0.05), glass, pos=(0, 1.25, 0.87), rot=(-25, 0, 0)),
            part("rearGlass", "box", (1.5, 0.45, 0.05), glass, pos=(0, 1.25, -1.27), rot=(25, 0, 0))]
    for k, (x, z) in enumerate(((-0.9, 1.3), (0.9, 1.3), (-0.9, -1.3), (0.9, -1.3))):
        kids.append(part("wheel%d" % (k + 1), "cylinder", (0.65, 0.3, 0.65), "#1c1c1c", pos=(x, 0.33, z),
                         rot=(0, 0, 90), segments=8))
    if not wrecked:
        kids += [part("lightL", "box", (0.35, 0.15, 0.05), "#fff4c0", pos=(-0.6, 0.7, 2.0), emission="#806a30"),
                 part("lightR", "box", (0.35, 0.15, 0.05), "#fff4c0", pos=(0.6, 0.7, 2.0), emission="#806a30")]
    else:
        kids.append(part("soot", "box", (1.7, 0.05, 2.0), "#2a2420", pos=(0, 1.56, -0.2)))
    return node("Car%d" % i if not wrecked else "Wreck", layer=LAYER_SEE_THROUGH, comps=[box_collider((1.9, 1.6, 4.1), (0, 0.8, 0))],
                children=kids)


def lamp():
    return node("Lamp", layer=LAYER_SEE_THROUGH, comps=[{"type": "CapsuleCollider", "radius": 0.15, "height": 4, "center": [0, 2, 0],
                                "nav": "obstacle"}], children=[
        part("pole", "cylinder", (0.16, 4.2, 0.16), "#3a3a40", pos=(0, 2.1, 0), segments=6),
        part("arm", "box", (0.1, 0.1, 0.9), "#3a3a40", pos=(0, 4.15, 0.4)),
        part("bulb", "box", (0.4, 0.15, 0.5), "#fff4c0", pos=(0, 4.05, 0.8), emission="#e0c070", shadows=False)])


def bench():
    return node("Bench", layer=LAYER_SEE_THROUGH, comps=[box_collider((1.8, 0.9, 0.6), (0, 0.45, 0))], children=[
        part("seat", "box", (1.8, 0.1, 0.5), "#a06a3a", pos=(0, 0.5, 0)),
        part("back", "box", (1.8, 0.45, 0.08), "#a06a3a", pos=(0, 0.8, -0.22)),
        part("legL", "box", (0.08, 0.5, 0.45), "#2a2a2a", pos=(-0.8, 0.25, 0)),
        part("legR", "box", (0.08, 0.5, 0.45), "#2a2a2a", pos=(0.8, 0.25, 0))])


def crate(i):
    c = ["#b08040", "#8a6a3a", "#6a7a3a"][i % 3]
    return node("Crate", layer=LAYER_SEE_THROUGH, comps=[box_collider((1.2, 1.2, 1.2), (0, 0.6, 0))], children=[
        part("box", "box", (1.2, 1.2, 1.2), c, pos=(0, 0.6, 0)),
        part("bandA", "box", (1.25, 0.12, 1.25), shade(c, 0.7), pos=(0, 0.3, 0)),
        part("bandB", "box", (1.25, 0.12, 1.25), shade(c, 0.7), pos=(0, 0.9, 0))])


def barrel(i):
    c = ["#c03a2a", "#2a6ac0", "#e0b030", "#3a8a3a"][i % 4]
    return node("Barrel", layer=LAYER_SEE_THROUGH, comps=[{"type": "CapsuleCollider", "radius": 0.4, "height": 1.2, "center": [0, 0.6, 0],
                                  "nav": "obstacle"}], children=[
        part("drum", "cylinder", (0.8, 1.2, 0.8), c, pos=(0, 0.6, 0), segments=8),
        part("rim", "cylinder", (0.84, 0.08, 0.84), shade(c, 0.6), pos=(0, 1.0, 0), segments=8)])


CONTAINER_COLORS = ["#c0392b", "#2e86c1", "#27ae60", "#f39c12", "#8e44ad", "#d35400", "#16a085"]


def container(i):
    c = CONTAINER_COLORS[i % len(CONTAINER_COLORS)]
    kids = [part("shell", "box", (2.4, 2.6, 6.0), c, pos=(0, 1.3, 0))]
    for k in range(5):
        kids.append(part("rib%d" % (k + 1), "box", (2.45, 2.4, 0.1), shade(c, 0.8), pos=(0, 1.3, -2.4 + k * 1.2)))
    return node("Container", layer=LAYER_SEE_THROUGH, comps=[box_collider((2.4, 2.6, 6.0), (0, 1.3, 0))], children=kids)


def hydrant():
    return node("Hydrant", children=[
        part("body", "cylinder", (0.3, 0.7, 0.3), "#d03a2a", pos=(0, 0.35, 0), segments=6),
        part("cap", "sphere", (0.32, 0.2, 0.32), "#d03a2a", pos=(0, 0.72, 0), segments=6)])


def bush(i):
    c = ["#3f8f3a", "#4a9a3a", "#2f7a40"][i % 3]
    return node("Bush", children=[part("leaves", "sphere", (1.4, 0.9, 1.4), c, pos=(0, 0.4, 0), segments=6)])


def rubble(i):
    c = ["#8a8078", "#7a7068", "#9a8a7a"][i % 3]
    rnd = random.Random(i)
    kids = []
    for k in range(5):
        s = 0.4 + rnd.random() * 0.7
        kids.append(part("stone%d" % (k + 1), "box", (s, s * 0.6, s), shade(c, 0.8 + 0.3 * rnd.random()),
                         pos=(rnd.uniform(-0.9, 0.9), s * 0.3, rnd.uniform(-0.9, 0.9)),
                         rot=(rnd.uniform(-20, 20), rnd.uniform(0, 90), rnd.uniform(-20, 20))))
    return node("Rubble", layer=LAYER_SEE_THROUGH, comps=[box_collider((2.2, 0.8, 2.2), (0, 0.4, 0))], children=kids)


def fence(length):
    """A chain fence segment along X (obstacle)."""
    n = max(2, int(length / 2) + 1)
    kids = [part("post%d" % (k + 1), "box", (0.12, 1.8, 0.12), "#5a5a60", pos=(-length / 2 + k * length / (n - 1), 0.9, 0))
            for k in range(n)]
    kids.append(part("mesh", "box", (length, 1.5, 0.04), "#9aa0a8", pos=(0, 1.0, 0), params={"_Alpha": 0.55},
                     shadows=False))
    return node("Fence", layer=LAYER_SEE_THROUGH, comps=[box_collider((length, 1.8, 0.3), (0, 0.9, 0))], children=kids)


def boat(i):
    c = ["#d0d0c8", "#c04a3a", "#3a6ab0"][i % 3]
    return node("Boat%d" % i, children=[
        part("hull", "box", (2.6, 1.0, 7.0), c, pos=(0, 0.2, 0)),
        part("bow", "wedge", (2.6, 1.0, 2.0), c, pos=(0, 0.2, 4.5), rot=(0, 180, 0)),
        part("deck", "box", (2.3, 0.1, 6.5), "#a07a4a", pos=(0, 0.72, 0)),
        part("cabin", "box", (1.8, 1.3, 2.2), "#f0f0f0", pos=(0, 1.4, -1.2)),
        part("window", "box", (1.85, 0.35, 1.6), "#7ab0d8", pos=(0, 1.7, -1.2)),
        part("mast", "cylinder", (0.12, 3.0, 0.12), "#6a5a4a", pos=(0, 2.5, 1.0), segments=5)])


def collect(put):
    for k in TREE_KINDS:
        put("Prefabs/Scenes/Prop/Tree%d" % k, tree(k))
    for i in range(len(CAR_COLORS)):
        put("Prefabs/Scenes/Prop/Car%d" % (i + 1), car(i))
    put("Prefabs/Scenes/Prop/Wreck", car(0, wrecked=True))
    put("Prefabs/Scenes/Prop/Lamp", lamp())
    put("Prefabs/Scenes/Prop/Bench", bench())
    for i in range(3):
        put("Prefabs/Scenes/Prop/Crate%d" % (i + 1), crate(i))
    for i in range(4):
        put("Prefabs/Scenes/Prop/Barrel%d" % (i + 1), barrel(i))
    for i in range(len(CONTAINER_COLORS)):
        put("Prefabs/Scenes/Prop/Container%d" % (i + 1), container(i))
    put("Prefabs/Scenes/Prop/Hydrant", hydrant())
    for i in range(3):
        put("Prefabs/Scenes/Prop/Bush%d" % (i + 1), bush(i))
        put("Prefabs/Scenes/Prop/Rubble%d" % (i + 1), rubble(i))
    for i in range(3):
        put("Prefabs/Scenes/Prop/Boat%d" % (i + 1), boat(i))


# ---------------------------------------------------------------------------
# Building pieces (inline in scenes: each one differs)

def building(name, w, d, h, color, rnd, *, roof=None, windows=True, night_glow=False, see_through=True,
             ruined=False):
    """A block building with window rows, sitting on y = 0, centred on its node."""
    layer = LAYER_SEE_THROUGH if see_through else None
    kids = []
    win = "#f4e6a0" if night_glow else "#8ab8d8"
    emis = "#705a20" if night_glow else None
    if windows and h >= 3:
        rows = max(1, int((h - 1.5) / 2.6))
        for r in range(rows):
            y = 1.8 + r * 2.6
            if ruined and rnd.random() < 0.4:
                continue
            for side, (sx, sz, ww, dd) in (("S", (0, -d / 2 - 0.03, w * 0.8, 0.05)), ("N", (0, d / 2 + 0.03, w * 0.8, 0.05)),
                                            ("W", (-w / 2 - 0.03, 0, 0.05, d * 0.8)), ("E", (w / 2 + 0.03, 0, 0.05, d * 0.8))):
                kids.append(part("win%s%d" % (side, r + 1), "box", (ww, 0.9, dd), win if not ruined else "#2a2a2a",
                                 pos=(sx, y, sz), emission=emis if not ruined else None, shadows=False, layer=layer))
    if roof == "flat" or roof is None:
        kids.append(part("roof", "box", (w + 0.3, 0.3, d + 0.3), shade(color, 0.75), pos=(0, h + 0.15, 0), layer=layer))
        if rnd.random() < 0.5 and not ruined:
            kids.append(part("vent", "box", (1.2, 0.8, 1.2), "#9a9aa0", pos=(rnd.uniform(-w / 4, w / 4), h + 0.7,
                                                                           rnd.uniform(-d / 4, d / 4)), layer=layer))
    elif roof == "gable":
        kids.append(part("roof", "wedge", (w + 0.4, 1.6, d / 2 + 0.2), shade(color, 0.6), pos=(0, h + 0.8, d / 4),
                         rot=(0, 180, 0), layer=layer))
        kids.append(part("roof2", "wedge", (w + 0.4, 1.6, d / 2 + 0.2), shade(color, 0.6), pos=(0, h + 0.8, -d / 4),
                         layer=layer))
    if ruined:
        for k in range(3):
            kids.append(part("gap%d" % (k + 1), "box", (rnd.uniform(1, 2.5), rnd.uniform(1, 2.5), 0.4), "#3a3430",
                             pos=(rnd.uniform(-w / 3, w / 3), h - 0.5, -d / 2), rot=(0, 0, rnd.uniform(-30, 30)),
                             layer=layer))
    comps = [mesh("box", (w, h, d), color, offset=(0, h / 2, 0)), box_collider((w, h, d), (0, h / 2, 0))]
    return node(name, comps=comps, children=kids, layer=layer)


def wall(name, length, h, color, pos, rot=None, see_through=True, thick=0.5):
    layer = LAYER_SEE_THROUGH if see_through else None
    return node(name, pos=pos, rot=rot, layer=layer,
                comps=[mesh("box", (length, h, thick), color, offset=(0, h / 2, 0)),
                       box_collider((length, h, thick), (0, h / 2, 0))])


def ground(name, w, d, color, pos=(0, 0, 0)):
    """Walkable ground slab: its top face is at the node's height."""
    return node(name, pos=pos, layer=LAYER_GROUND,
                comps=[mesh("box", (w, 1, d), color, offset=(0, -0.5, 0)),
                       box_collider((w, 1, d), (0, -0.5, 0), nav="walkable")])


def decal(name, w, d, color, pos, rot=None, y=0.02, emission=None):
    """A flat marking on the ground (no collider)."""
    return node(name, pos=(pos[0], y, pos[2]) if len(pos) == 3 else (pos[0], y, pos[1]), rot=rot,
                comps=[mesh("plane", (w, 1, d), color, shadows=False, emission=emission)])


def water(name, w, d, pos, color="#3a7ab8"):
    """Water surface with an invisible blocking volume (the way ends at the quay)."""
    # The surface lies just above the ground slab (which runs on underneath), with a darker
    # rim so the edge reads as a quay.
    return node(name, pos=pos, children=[
        part("rim", "box", (w + 0.6, 0.12, d + 0.6), "#6a6a70", pos=(0, 0.06, 0), shadows=False),
        part("surface", "plane", (w, 1, d), color, pos=(0, 0.13, 0), emission="#0a2036", shadows=False),
        part("ripple1", "box", (w * 0.3, 0.01, 0.08), "#9ad0f0", pos=(-w * 0.15, 0.14, -d * 0.2), shadows=False),
        part("ripple2", "box", (w * 0.25, 0.01, 0.08), "#9ad0f0", pos=(w * 0.2, 0.14, d * 0.15), shadows=False),
        node("block", comps=[box_collider((w, 3, d), (0, 1.5, 0))])])

