"""What makes a city a place: the chapter's landmark set piece beside the
hero's start and the boss's arena with its gate.

A landmark fills one block (BLOCK x BLOCK, centred on cx, cz) and keeps a
clear walkable court, returned as a lair for a birth point. Everything solid
carries a collider; a piece one may walk on (the canal's footbridge) carries a
walkable one, so it is on the navigation mesh. Landmarks are built from the
generator's primitives only; each has a random generator of its own, so a
landmark never shifts the rest of its city.
"""
import math

from core import LAYER_GROUND, LAYER_SEE_THROUGH, light, mesh, node, part, shade
from props import box_collider, building, decal, wall, water

ST = LAYER_SEE_THROUGH


def solid(name, size, color, pos, rot=None, shape="box", segments=None, emission=None, see_through=True, kids=None):
    """A box-collided shape standing on its node (size = width, height, depth [wu])."""
    w, h, d = size
    comps = [mesh(shape, size, color, offset=(0, h / 2, 0), segments=segments, emission=emission),
             box_collider((w * (0.9 if shape != "box" else 1), h, d * (0.9 if shape != "box" else 1)), (0, h / 2, 0))]
    return node(name, pos=pos, rot=rot, layer=ST if see_through else None, comps=comps, children=kids)


def post(name, h, dia, color, pos):
    """A thin round post with a capsule collider."""
    return node(name, pos=pos, layer=ST, comps=[
        mesh("cylinder", (dia, h, dia), color, offset=(0, h / 2, 0), segments=8),
        {"type": "CapsuleCollider", "radius": max(0.12, dia / 2), "height": h, "center": [0, h / 2, 0],
         "nav": "obstacle"}])


# ---------------------------------------------------------------------------
# The landmarks, one per chapter. Each appends to `out` and returns the lair.

def water_tower(name, cx, cz, pal, rnd, night, out):
    legs = [post("%s_leg%d" % (name, k + 1), 7.5, 0.45, "#6a6058", (cx + dx, 0, cz + dz + 1))
            for k, (dx, dz) in enumerate(((-2.2, -2.2), (2.2, -2.2), (-2.2, 2.2), (2.2, 2.2)))]
    tank = node(name + "_tank", pos=(cx, 7.5, cz + 1), layer=ST, children=[
        part("drum", "cylinder", (6, 3.6, 6), "#b8c4c8", pos=(0, 1.8, 0), segments=16, layer=ST),
        part("band", "cylinder", (6.1, 0.7, 6.1), "#c0402a", pos=(0, 2.1, 0), segments=16, layer=ST),
        part("roof", "cone", (6.4, 1.6, 6.4), "#7a8488", pos=(0, 4.4, 0), segments=16, layer=ST),
        part("walkway", "cylinder", (7, 0.15, 7), "#5a5048", pos=(0, 0, 0), segments=16, layer=ST)])
    braces = [part("%s_brace%d" % (name, k + 1), "box", (4.6, 0.15, 0.15), "#6a6058",
                   pos=(cx, 3.5 + (k % 2) * 2, cz + 1 + (2.2 if k < 2 else -2.2)), rot=(0, 0, 25 if k % 2 else -25),
                   layer=ST) for k in range(4)]
    out.append(decal(name + "_yard", 11, 11, shade(pal["walk"], 0.9), (cx, cz), y=0.04))
    out.append(node(name, children=legs + [tank] + braces))
    return (cx, cz - 3.5)


def church_square(name, cx, cz, pal, rnd, night, out):
    out.append(decal(name + "_tiles", 11, 11, "#c8b8a0", (cx, cz), y=0.04))
    body = building(name + "_nave", 5.5, 7, 5, "#e0d4c0", rnd, roof="gable", night_glow=night)
    body["position"] = [cx + 2.5, 0, cz + 2.2]
    steeple = solid(name + "_steeple", (2.6, 10, 2.6), "#d8ccb8", (cx + 2.5, 0, cz - 2.3), kids=[
        part("spire", "cone", (2.8, 4, 2.8), "#4a5a6a", pos=(0, 12, 0), segments=4, rot=(0, 45, 0), layer=ST),
        part("bell", "box", (2.7, 1.2, 2.7), "#3a3030", pos=(0, 8.2, 0), layer=ST),
        part("cross", "box", (0.15, 1.4, 0.15), "#e0c060", pos=(0, 14.6, 0), layer=ST),
        part("crossbar", "box", (0.8, 0.15, 0.15), "#e0c060", pos=(0, 14.8, 0), layer=ST)])
    well = solid(name + "_well", (1.6, 0.9, 1.6), "#9a9088", (cx - 3, 0, cz + 2.5), shape="cylinder", segments=10)
    out += [body, steeple, well]
    return (cx - 3, cz - 2.5)


def market(name, cx, cz, pal, rnd, night, out):
    out.append(decal(name + "_ground", 11, 11, "#b8a888", (cx, cz), y=0.04))
    cloth = ["#d04a3a", "#3a8ad0", "#e0b030", "#4aa060", "#c060a0", "#e07030"]
    for r, z in enumerate((cz - 3.2, cz + 3.2)):
        for k, x in enumerate((cx - 3.5, cx + 0.5, cx + 4.2)):
            c = cloth[(r * 3 + k + rnd.randrange(6)) % 6]
            out.append(solid("%s_stall%d_%d" % (name, r, k), (2.6, 1.0, 1.4), "#8a6a4a", (x, 0, z), kids=[
                part("goods", "box", (2.2, 0.3, 1.0), rnd.choice(["#e0c040", "#c04030", "#60a040"]), pos=(0, 1.15, 0),
                     layer=ST),
                part("awning", "box", (3.0, 0.12, 2.2), c, pos=(0, 2.4, 0), rot=(8 if r else -8, 0, 0), layer=ST),
                part("poleW", "cylinder", (0.1, 2.4, 0.1), "#5a4a3a", pos=(-1.35, 1.2, 0), segments=6, layer=ST),
                part("poleE", "cylinder", (0.1, 2.4, 0.1), "#5a4a3a", pos=(1.35, 1.2, 0), segments=6, layer=ST)]))
    for k in range(3):
        out.append(node("%s_crate%d" % (name, k + 1), pos=(cx + 4.5, 0, cz - 0.8 + k * 0.9 - 0.9),
                        template="Prefabs/Scenes/Prop/Crate%d" % (k % 3 + 1)))
    return (cx - 1.5, cz)


def hospital_yard(name, cx, cz, pal, rnd, night, out):
    out.append(decal(name + "_yard", 11, 11, "#a8aca8", (cx, cz), y=0.04))
    h = building(name + "_ward", 5, 10.5, 7.5, "#eef0ee", rnd, night_glow=night)
    h["position"] = [cx + 3.2, 0, cz]
    h["children"] += [part("crossV", "box", (0.1, 2.6, 0.8), "#d02020", pos=(-2.56, 5.5, 0), emission="#400000", layer=ST),
                      part("crossH", "box", (0.1, 0.8, 2.6), "#d02020", pos=(-2.56, 5.5, 0), emission="#400000", layer=ST)]
    out.append(h)
    # The helicopter pad: a ring with an H.
    out.append(decal(name + "_pad", 5, 5, "#4a4e52", (cx - 2.5, cz + 2.5), y=0.045))
    for k, (w, d, dx) in enumerate(((0.5, 3, -1), (0.5, 3, 1), (2, 0.5, 0))):
        out.append(decal("%s_h%d" % (name, k), w, d, "#f0f0f0", (cx - 2.5 + dx, cz + 2.5), y=0.05))
    amb = solid(name + "_ambulance", (1.9, 1.9, 4.2), "#f4f4f4", (cx - 3.6, 0, cz - 3), kids=[
        part("stripe", "box", (1.95, 0.35, 4.25), "#d02020", pos=(0, 1.1, 0), layer=ST),
        part("beacon", "box", (0.9, 0.25, 0.3), "#3060ff", pos=(0, 2.0, 1.4), emission="#2040c0", layer=ST)])
    out.append(amb)
    return (cx - 1.2, cz - 1)


def rail_depot(name, cx, cz, pal, rnd, night, out):
    out.append(decal(name + "_ballast", 4, BLOCK_D, "#6a625a", (cx + 2.5, cz), y=0.04))
    for x in (1.7, 3.3):
        out.append(decal("%s_rail%d" % (name, int(x * 10)), 0.15, BLOCK_D, "#b0b0b8", (cx + x, cz), y=0.06))
    for k in range(10):
        out.append(decal("%s_sleeper%d" % (name, k), 2.4, 0.3, "#5a4030", (cx + 2.5, cz - 5.4 + k * 1.2), y=0.05))
    loco = solid(name + "_engine", (2.2, 2.6, 5.2), "#2a5a3a", (cx + 2.5, 0, cz + 1.8), kids=[
        part("boiler", "cylinder", (1.8, 3.6, 1.8), "#1f4a2e", pos=(0, 2.2, -0.6), rot=(90, 0, 0), segments=12, layer=ST),
        part("cab", "box", (2.3, 1.6, 1.8), "#3a6a4a", pos=(0, 3.4, 1.6), layer=ST),
        part("stack", "cylinder", (0.6, 1.2, 0.6), "#202020", pos=(0, 3.6, -1.8), segments=8, layer=ST),
        part("lamp", "cylinder", (0.6, 0.1, 0.6), "#fff0a0", pos=(0, 2.2, -2.66), rot=(90, 0, 0), segments=8,
             emission="#a09040", layer=ST)])
    wagon = solid(name + "_wagon", (2.2, 2.2, 3.6), "#8a4a2a", (cx + 2.5, 0, cz - 3.4))
    canopy = node(name + "_canopy", pos=(cx - 2.5, 0, cz), layer=ST, children=[
        part("roof", "box", (3.6, 0.2, 9), "#7a3a2a", pos=(0, 3.2, 0), layer=ST),
        part("sign", "box", (2.4, 0.6, 0.1), "#203060", pos=(0, 2.7, -3.5), emission="#101830", layer=ST)])
    posts = [post("%s_post%d" % (name, k + 1), 3.2, 0.25, "#5a5a60", (cx - 2.5 + dx, 0, cz + dz))
             for k, (dx, dz) in enumerate(((-1.5, -4), (1.5, -4), (-1.5, 4), (1.5, 4)))]
    out += [loco, wagon, canopy] + posts
    out.append(decal(name + "_platform", 4, 10, "#b0a898", (cx - 2.5, cz), y=0.045))
    return (cx - 2.5, cz)


def stadium(name, cx, cz, pal, rnd, night, out):
    out.append(decal(name + "_pitch", 8, 8, "#4a9a3a", (cx - 1, cz - 1), y=0.04))
    for k, (w, d, dx, dz) in enumerate(((0.12, 8, 0, 0), (8, 0.12, 0, 0), (8, 0.12, 0, -4), (8, 0.12, 0, 4),
                                        (0.12, 8, -4, 0), (0.12, 8, 4, 0))):
        out.append(decal("%s_line%d" % (name, k), w, d, "#f0f0f0", (cx - 1 + dx, cz - 1 + dz), y=0.05))
    seats = ["#c03030", "#3050c0", "#e0c030"]
    # Stands along the north and east: three steps each.
    for s in range(3):
        h = 0.9 * (s + 1)
        out.append(solid("%s_standN%d" % (name, s), (10.5 - s * 0.4, h, 1.0), seats[s], (cx - 0.3, 0, cz + 3.6 + s * 0.9)))
        out.append(solid("%s_standE%d" % (name, s), (1.0, h, 8.5 - s * 0.4), seats[(s + 1) % 3], (cx + 3.6 + s * 0.9, 0,
                                                                                                    cz - 1.2)))
    for k, (dx, dz) in enumerate(((-5.4, 5.4), (5.4, 5.4), (5.4, -5.4))):
        out.append(post("%s_mast%d" % (name, k + 1), 9, 0.35, "#a0a0a8", (cx + dx, 0, cz + dz)))
        out.append(part("%s_flood%d" % (name, k + 1), "box", (1.4, 0.8, 0.3), "#f8f8e0", pos=(cx + dx, 9.2, cz + dz),
                        emission="#808060", layer=ST))
    for k, dz in enumerate((-4.6, 2.6)):
        out.append(node("%s_goal%d" % (name, k + 1), pos=(cx - 1, 0, cz + dz), layer=ST, children=[
            part("bar", "box", (2.4, 0.12, 0.12), "#ffffff", pos=(0, 1.2, 0), layer=ST),
            part("l", "box", (0.12, 1.2, 0.12), "#ffffff", pos=(-1.2, 0.6, 0), layer=ST),
            part("r", "box", (0.12, 1.2, 0.12), "#ffffff", pos=(1.2, 0.6, 0), layer=ST)]))
    if night:
        out.append(node(name + "_light", pos=(cx, 8, cz), comps=[light("point", "#f8f8e0", 1.2, rng=14)]))
    return (cx - 1, cz - 1)


def canal_bridge(name, cx, cz, pal, rnd, night, out):
    """A canal across the block with an arched footbridge one walks over (walkable colliders)."""
    out.append(decal(name + "_banks", 11, 11, shade(pal["walk"], 0.95), (cx, cz), y=0.04))
    h, ramp, deck_len, width = 1.0, 3.0, 3.4, 2.4
    canal = water(name + "_canal", BLOCK_D, 2.6, (cx, 0, cz + 0.5), color="#3a7aa8")
    # The water's blocking volume stands 3 high: under the deck it would carve the deck out of the
    # navigation mesh, so it stops on either side of the bridge.
    canal["children"] = [k for k in canal["children"] if k.get("name") != "block"]
    for side, (a, b) in (("W", (-BLOCK_D / 2, -1.5 - width / 2)), ("E", (-1.5 + width / 2, BLOCK_D / 2))):
        canal["children"].append(node("block" + side, pos=((a + b) / 2, 0, 0),
                                      comps=[box_collider((b - a, 3, 2.6), (0, 1.5, 0))]))
    out.append(canal)
    c = "#a08060"
    z0 = cz + 0.5
    deck = node(name + "_deck", pos=(cx - 1.5, 0, z0), layer=LAYER_GROUND, comps=[
        mesh("box", (width, 0.3, deck_len), c, offset=(0, h - 0.15, 0)),
        box_collider((width, 0.3, deck_len), (0, h - 0.15, 0), nav="walkable")], children=[
        part("railW", "box", (0.12, 0.8, deck_len), "#5a4030", pos=(-width / 2, h + 0.4, 0)),
        part("railE", "box", (0.12, 0.8, deck_len), "#5a4030", pos=(width / 2, h + 0.4, 0))])
    # Wedges are full height at -Z: turned round, the south one climbs northwards.
    south = node(name + "_rampS", pos=(cx - 1.5, h / 2, z0 - deck_len / 2 - ramp / 2 + 0.02), rot=(0, 180, 0),
                 layer=LAYER_GROUND, comps=[mesh("wedge", (width, h, ramp), c), {"type": "MeshCollider", "nav": "walkable"}])
    north = node(name + "_rampN", pos=(cx - 1.5, h / 2, z0 + deck_len / 2 + ramp / 2 - 0.02), layer=LAYER_GROUND,
                 comps=[mesh("wedge", (width, h, ramp), c), {"type": "MeshCollider", "nav": "walkable"}])
    out += [deck, south, north]
    for k, dx in enumerate((-4.6, 3.0, 4.6)):
        out.append(node("%s_tree%d" % (name, k + 1), pos=(cx + dx, 0, cz + (4 if k % 2 else -4)),
                        template="Prefabs/Scenes/Prop/Tree%d" % (1 + k % 3)))
    out.append(node(name + "_boat", pos=(cx + 2.6, 0, z0), rot=(0, 90, 0), scale=(0.5, 0.5, 0.5),
                    template="Prefabs/Scenes/Prop/Boat1"))
    return (cx - 1.5, cz - 3.5)


def power_station(name, cx, cz, pal, rnd, night, out):
    out.append(decal(name + "_yard", 11, 11, "#8a8478", (cx, cz), y=0.04))
    for k, (dx, dz, r) in enumerate(((2.4, 2.6, 2.6), (-2.4, 3.2, 2.2))):
        out.append(solid("%s_cooler%d" % (name, k + 1), (2 * r, 6.5, 2 * r), "#c8c4bc", (cx + dx, 0, cz + dz),
                         shape="cylinder", segments=16, kids=[
            part("waist", "cylinder", (2 * r - 0.6, 2.2, 2 * r - 0.6), "#bcb8b0", pos=(0, 7.4, 0), segments=16, layer=ST),
            part("lip", "cylinder", (2 * r - 0.2, 0.8, 2 * r - 0.2), "#b0aca4", pos=(0, 8.8, 0), segments=16, layer=ST),
            part("steam", "sphere", (2 * r, 1.6, 2 * r), "#f0f0f0", pos=(0, 9.8, 0), segments=10, layer=ST,
                 params={"_Alpha": 0.5}, shadows=False)]))
    bands = [part("band%d" % k, "cylinder", (0.95, 1.0, 0.95), "#d03020" if k % 2 else "#f0f0f0",
                  pos=(0, 1 + 2.2 * k, 0), segments=10, layer=ST) for k in range(7)]
    out.append(solid(name + "_chimney", (0.9, 15, 0.9), "#f0f0f0", (cx + 4.4, 0, cz - 3.6), shape="cylinder", segments=10,
                     kids=bands))
    out.append(solid(name + "_transformer", (2, 1.8, 1.4), "#5a6a7a", (cx - 3.5, 0, cz - 1.5), kids=[
        part("coil", "cylinder", (0.5, 0.9, 0.5), "#a06030", pos=(0, 2.2, 0), segments=8, layer=ST)]))
    return (cx - 1, cz - 3.6)


def clock_tower(name, cx, cz, pal, rnd, night, out):
    out.append(decal(name + "_square", 11, 11, "#b0a090", (cx, cz), y=0.04))
    face = []
    for k, (dx, dz, rot) in enumerate(((0, -1.56, (90, 0, 0)), (-1.56, 0, (0, 0, 90)))):
        face.append(part("face%d" % k, "cylinder", (2.2, 0.1, 2.2), "#f4f0e0", pos=(dx, 10.5, dz), rot=rot, segments=16,
                         emission="#60584a" if night else None, layer=ST))
    face += [part("hour", "box", (0.12, 0.8, 0.05), "#202020", pos=(0, 10.8, -1.63), layer=ST),
             part("minute", "box", (0.9, 0.1, 0.05), "#202020", pos=(0.35, 10.5, -1.63), layer=ST)]
    out.append(solid(name + "_tower", (3, 13, 3), "#9a8a78", (cx + 1.5, 0, cz + 1.5), kids=face + [
        part("roof", "cone", (4.2, 4, 4.2), "#5a3a30", pos=(0, 15, 0), segments=4, rot=(0, 45, 0), layer=ST),
        part("belfry", "box", (3.3, 1.2, 3.3), "#6a5a4a", pos=(0, 12.4, 0), layer=ST)]))
    for k, (dx, dz, ln, rot) in enumerate(((-4.8, 4.8, 6, 0), (4.8, -1, 7.5, 90))):
        out.append(wall("%s_wall%d" % (name, k + 1), ln, 1.3, shade(pal["buildings"][0], 0.8), (cx + dx + (1.8 if not rot else 0),
                                                                                          0, cz + dz), rot=(0, rot, 0)))
    out.append(node(name + "_bench", pos=(cx - 3, 0, cz - 1), rot=(0, 90, 0), template="Prefabs/Scenes/Prop/Bench"))
    return (cx - 2.5, cz - 3)


def museum(name, cx, cz, pal, rnd, night, out):
    out.append(decal(name + "_forecourt", 11, 11, "#d8d0c0", (cx, cz), y=0.04))
    hall = building(name + "_hall", 6, 5, 6, "#e8e0d0", rnd, windows=False)
    hall["position"] = [cx + 2, 0, cz + 3.2]
    out.append(hall)
    out.append(part(name + "_pediment", "wedge", (7, 1.6, 1.2), "#d8d0c0", pos=(cx + 2, 6.8, cz + 0.4), layer=ST))
    for k in range(4):
        out.append(post("%s_column%d" % (name, k + 1), 6, 0.55, "#f0ead8", (cx - 0.7 + k * 1.8, 0, cz + 0.4)))
    # The exhibit: a tyrant's skeleton on a plinth in the forecourt.
    bone = "#f4ecd8"
    skel = [part("spine", "box", (0.3, 0.3, 3.2), bone, pos=(0, 2.4, 0), rot=(-12, 0, 0), layer=ST),
            part("skull", "box", (0.6, 0.7, 1.1), bone, pos=(0, 3.0, -2.0), layer=ST),
            part("jaw", "box", (0.5, 0.15, 0.9), bone, pos=(0, 2.55, -2.1), layer=ST),
            part("tail", "cone", (0.35, 2.6, 0.35), bone, pos=(0, 2.0, 2.6), rot=(-80, 0, 0), segments=6, layer=ST),
            part("legL", "box", (0.18, 1.6, 0.18), bone, pos=(-0.3, 1.3, 0.3), layer=ST),
            part("legR", "box", (0.18, 1.6, 0.18), bone, pos=(0.3, 1.3, 0.3), layer=ST)]
    skel += [part("rib%d" % k, "box", (0.9 - k * 0.1, 0.5, 0.08), bone, pos=(0, 2.1, -0.9 + k * 0.45), layer=ST)
             for k in range(5)]
    out.append(solid(name + "_plinth", (2.2, 0.5, 4), "#7a7068", (cx - 3.2, 0, cz - 2.2), kids=skel))
    return (cx + 1, cz - 3)


BLOCK_D = 12.0   # one block's side [wu] (the grid's BLOCK; the landmarks are drawn for it)

LANDMARKS = {1: ("water tower", water_tower), 2: ("church square", church_square), 3: ("market", market),
             4: ("hospital yard", hospital_yard), 5: ("rail depot", rail_depot), 6: ("stadium", stadium),
             7: ("canal footbridge", canal_bridge), 8: ("power station", power_station),
             9: ("clock tower", clock_tower), 10: ("museum", museum)}


def landmark(chapter, cx, cz, pal, rnd, night):
    """The chapter's set piece: (its name, its node, the lair point)."""
    label, build = LANDMARKS[(chapter - 1) % len(LANDMARKS) + 1]
    kids = []
    lair = build("landmark", cx, cz, pal, rnd, night, kids)
    return label, node("Landmark", children=kids), lair


# ---------------------------------------------------------------------------
# The boss's arena: the top row of blocks cleared to open ground, a low
# barrier with an opening at every street, cover pieces, and the gate in the
# back wall that the boss comes through (its birth point is in the gateway).

def arena(x0, x1, z0, z1, streets_x, gate_x, pal, rnd, night, exit_at):
    """x0..x1, z0..z1: the open ground [wu]; streets_x: where the streets come in
    through the south barrier; exit_at: (x, z) of the exit marker, kept clear.
    Returns (node, the boss's spawn point)."""
    kids = [decal("floor", x1 - x0, z1 - z0, shade(pal["ground"], 0.85), ((x0 + x1) / 2, (z0 + z1) / 2), y=0.038)]
    mid = ((x0 + x1) / 2, (z0 + z1) / 2)
    kids.append(decal("ring", 14, 14, "#a04a30", (gate_x, mid[1] + 1), y=0.042))
    kids.append(decal("ringIn", 12.8, 12.8, shade(pal["ground"], 0.8), (gate_x, mid[1] + 1), y=0.044))
    # The south barrier, open where each street comes in.
    gap = 5.0
    bar_c = "#8a8a84"
    n = 0
    xs = [x0] + [x for x in streets_x if x0 < x < x1] + [x1]
    for a, b in zip(xs, xs[1:]):
        lo = a + (gap / 2 if a > x0 else 0)
        hi = b - (gap / 2 if b < x1 else 0)
        if hi - lo > 0.8:
            n += 1
            kids.append(wall("barrier%d" % n, hi - lo, 1.1, bar_c, ((lo + hi) / 2, 0, z0), thick=0.6))
            for k, x in enumerate((lo + 0.4, hi - 0.4)):
                kids.append(part("barrier%d_flag%d" % (n, k), "box", (0.1, 0.9, 0.6), "#c03028", pos=(x, 1.6, z0),
                                 layer=LAYER_SEE_THROUGH))
    # Cover: concrete blocks and crate stacks on a loose grid, none near the gate, the exit or a street mouth.
    gz = z1 - 0.5
    spots = []
    for i in range(int((x1 - x0) // 7)):
        for j in range(2):
            x = x0 + 3.5 + i * 7 + rnd.uniform(-1.2, 1.2)
            z = z0 + 4.5 + j * 5.5 + rnd.uniform(-1, 1)
            if abs(x - gate_x) < 5.5 and z > gz - 8:
                continue
            if math.hypot(x - exit_at[0], z - exit_at[1]) < 4.5:
                continue
            if any(abs(x - sx) < 3.2 for sx in streets_x) and z < z0 + 3.5:
                continue
            spots.append((x, z))
    for k, (x, z) in enumerate(spots):
        if k % 3 == 2:
            kids.append(node("cover%d" % (k + 1), pos=(x, 0, z), rot=(0, rnd.choice([0, 20, 45]), 0),
                             template="Prefabs/Scenes/Prop/Crate%d" % (k % 3 + 1)))
        else:
            w = rnd.choice([2.4, 3.0])
            kids.append(node("cover%d" % (k + 1), pos=(x, 0, z), rot=(0, rnd.choice([0, 90]), 0), layer=LAYER_SEE_THROUGH,
                             comps=[mesh("box", (w, 1.1, 0.8), "#a8a49c", offset=(0, 0.55, 0)),
                                    box_collider((w, 1.1, 0.8), (0, 0.55, 0))],
                             children=[part("stripe", "box", (w + 0.02, 0.2, 0.82), "#e0b020", pos=(0, 0.8, 0),
                                            layer=LAYER_SEE_THROUGH)]))
    # The gate: two towers and a lintel against the back wall, a dark gateway, torches.
    gate = [solid("towerW", (2.6, 8, 2.6), "#6a5a4a", (gate_x - 3.8, 0, gz)),
            solid("towerE", (2.6, 8, 2.6), "#6a5a4a", (gate_x + 3.8, 0, gz)),
            part("lintel", "box", (10.2, 1.6, 2.2), "#5a4a3a", pos=(gate_x, 6.4, gz), layer=LAYER_SEE_THROUGH),
            part("gateway", "box", (5, 5.6, 0.2), "#140e0a", pos=(gate_x, 2.8, gz + 0.15), layer=LAYER_SEE_THROUGH),
            part("sill", "box", (5, 0.1, 2), "#3a2e24", pos=(gate_x, 0.05, gz - 0.3)),
            part("skull", "sphere", (1.4, 1.2, 1), "#e8e0c8", pos=(gate_x, 6.5, gz - 1.2), segments=8,
                 layer=LAYER_SEE_THROUGH)]
    for k, dx in enumerate((-3.8, 3.8)):
        gate.append(part("torch%d" % k, "cone", (0.6, 0.9, 0.6), "#ffa030", pos=(gate_x + dx, 8.5, gz), segments=6,
                         emission="#ff6010", shadows=False, layer=LAYER_SEE_THROUGH))
        gate.append(node("torchLight%d" % k, pos=(gate_x + dx, 9, gz - 1.5), comps=[light("point", "#ff9040", 1.1, rng=10)]))
    kids.append(node("Gate", children=gate))
    return node("Arena", children=kids), (gate_x, gz - 3.5)


# ---------------------------------------------------------------------------
# Layouts beyond the plain grid.

RIVER_W = 4.4     # water between the sidewalks of an east-west street [wu]
BRIDGE_GAP = 2.8  # half the clear way over a bridge [wu]


def river(x0, x1, z, bridges_x, pal, rnd):
    """A river along the street at z from x0 to x1, open only where a bridge carries a
    north-south street (bridges_x); the water blocks the way everywhere else."""
    kids = []
    edges = [x0] + [e for bx in sorted(bridges_x) for e in (bx - BRIDGE_GAP, bx + BRIDGE_GAP)] + [x1]
    for k in range(0, len(edges), 2):
        a, b = edges[k], edges[k + 1]
        if b - a > 0.5:
            kids.append(water("water%d" % (k // 2 + 1), b - a, RIVER_W, ((a + b) / 2, 0, z), color="#2f6aa0"))
    stone = shade(pal["walk"], 0.8)
    for n, bx in enumerate(sorted(bridges_x)):
        span = RIVER_W + 1.6
        parts = [part("deck", "box", (2 * BRIDGE_GAP, 0.06, span), "#8a7458", pos=(0, 0.06, 0), shadows=False)]
        for side, sx in (("W", -1), ("E", 1)):
            parts.append(node("parapet" + side, pos=(sx * (BRIDGE_GAP - 0.15), 0, 0), layer=ST, comps=[
                mesh("box", (0.3, 0.9, span), stone, offset=(0, 0.45, 0)), box_collider((0.3, 0.9, span), (0, 0.45, 0))],
                children=[part("lamp", "sphere", (0.35, 0.35, 0.35), "#fff0b0", pos=(0, 1.1, span / 2 - 0.3),
                               emission="#806020", segments=6, layer=ST)]))
        kids.append(node("bridge%d" % (n + 1), pos=(bx, 0, z), children=parts))
    # A moored barge on the longest stretch of water.
    best = max(range(0, len(edges), 2), key=lambda k: edges[k + 1] - edges[k])
    if edges[best + 1] - edges[best] > 9:
        bx = (edges[best] + edges[best + 1]) / 2 + rnd.uniform(-1.5, 1.5)
        kids.append(node("barge", pos=(bx, 0, z), rot=(0, 90, 0), scale=(0.6, 0.6, 0.6),
                         template="Prefabs/Scenes/Prop/Boat%d" % (rnd.randrange(3) + 1)))
    return node("River", children=kids)


def park(xs, zs, pal, rnd, night, keep_clear):
    """The park inside a ring road: lawn over the inner blocks and streets, a path round it,
    trees along its edge and a bandstand in the middle. keep_clear: points (crossings) that stay
    open for birth points."""
    (x0, x1), (z0, z1) = xs, zs
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    w, d = x1 - x0, z1 - z0
    dead = pal["ground"] == "#7a6a58"   # the ruins' parks have dead trees
    kids = [decal("lawn", w, d, "#5a9a40" if not dead else "#7a7050", (cx, cz), y=0.04),
            decal("pathN", w - 3, 1.4, "#c8b890", (cx, z1 - 2.2), y=0.045),
            decal("pathS", w - 3, 1.4, "#c8b890", (cx, z0 + 2.2), y=0.045),
            decal("pathW", 1.4, d - 3, "#c8b890", (x0 + 2.2, cz), y=0.045),
            decal("pathE", 1.4, d - 3, "#c8b890", (x1 - 2.2, cz), y=0.045),
            decal("pathX", 1.4, d - 4, "#c8b890", (cx, cz), y=0.046),
            decal("pathZ", w - 4, 1.4, "#c8b890", (cx, cz), y=0.046)]
    # The bandstand: a round floor, six thin columns and a cone roof (only the columns block).
    band = [part("floor", "cylinder", (6, 0.12, 6), "#d8d0c0", pos=(0, 0.06, 0), segments=16, shadows=False),
            part("roof", "cone", (7, 1.8, 7), "#b04030", pos=(0, 4.1, 0), segments=12, layer=ST),
            part("rim", "cylinder", (7, 0.3, 7), "#f0e8d8", pos=(0, 3.1, 0), segments=12, layer=ST)]
    for k in range(6):
        a = 2 * math.pi * k / 6
        band.append(post("column%d" % (k + 1), 3.1, 0.25, "#f0e8d8", (math.cos(a) * 2.7, 0, math.sin(a) * 2.7)))
    if night:
        band.append(node("glow", pos=(0, 2.8, 0), comps=[light("point", "#ffd890", 1.0, rng=9)]))
    kids.append(node("bandstand", pos=(cx, 0, cz), children=band))
    # Trees along the edge, clear of the crossings and the paths.
    n = 0
    for k in range(int((w + d) // 3)):
        t = rnd.random()
        if t < 0.5:
            x, z = x0 + 0.8 + t * 2 * (w - 1.6), (z0 + 0.9) if k % 2 else (z1 - 0.9)
        else:
            x, z = (x0 + 0.9) if k % 2 else (x1 - 0.9), z0 + 0.8 + (t - 0.5) * 2 * (d - 1.6)
        if any(math.hypot(x - px, z - pz) < 3.5 for px, pz in keep_clear):
            continue
        if abs(x - cx) < 1.5 or abs(z - cz) < 1.5:
            continue
        n += 1
        kids.append(node("tree%d" % n, pos=(x, 0, z), rot=(0, rnd.uniform(0, 360), 0),
                         template="Prefabs/Scenes/Prop/Tree%d" % (4 if dead else rnd.choice([1, 2, 3, 5]))))
    for k, (dx, dz) in enumerate(((-4.2, 0), (4.2, 0))):
        kids.append(node("bench%d" % (k + 1), pos=(cx + dx, 0, cz + dz + 1.6), template="Prefabs/Scenes/Prop/Bench"))
    return node("Park", children=kids)
