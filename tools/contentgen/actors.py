"""Templates of every creature and person: heroes, pets, guns, ordinary
monsters, elites, bosses, NPCs and the hall's ambient animals."""
from core import (LAYER_ACTOR, LAYER_ENEMY, LAYER_GUN, LAYER_PET, light, node, part, set_layer,
                  shade)
from anims import creature_set, hero_set, raven_clips, rest_pose, viper_clips, humanoid_clips
from rigs import biped, find, humanoid, quadruped, rig_of, snake

# Main renderers per rig (tinted by poison, cold and hit flashes), below the template root.
# The driver restores all of them to the first one's colour, so they share one colour:
# a humanoid's shirt and sleeves, an animal's fur, a reptile's skin.
RENDER_PARTS = {
    "humanoid": ["model/hips/body", "model/hips/body/armL", "model/hips/body/armR"],
    "quadruped": ["model/body", "model/body/head"],
    "biped": ["model/body", "model/body/neck/head", "model/body/neck"],
    "snake": ["model/body", "model/body/neck/head", "model/body/neck"],
}


def check_tint_parts(kind, tree):
    colours = {find(tree, p)["components"][0]["color"] for p in RENDER_PARTS[kind]}
    assert len(colours) == 1, (tree["name"], colours)


def bounds_of(kind, tree):
    """Rough body radius and height of a built creature [wu] for its collider and agent."""
    body = find(tree, RENDER_PARTS[kind][0])
    size = body["components"][0]["size"]
    if kind == "humanoid":
        hips = find(tree, "model/hips")
        h = hips.get("position", [0, 0.95, 0])[1] / 0.95 * 1.8
        return max(0.3, size[0] * 0.7), h
    top = body.get("position", [0, 1, 0])[1] + size[1] * 0.6
    if kind == "snake":
        return max(0.3, size[2] * 0.8), max(0.6, top + 0.5)
    return max(0.3, max(size[0], size[2]) * 0.45), max(0.6, top)


def wire_creature(tree, layer, *, speeds=None, nav_speed=3.5, random_item=None, player="Animator"):
    """Adds the animation player with the rig's clips, the animation driver, the
    navigation agent and the body collider to a creature template root."""
    kind = rig_of(tree)
    assert kind, tree["name"]
    radius, height = bounds_of(kind, tree)
    radius = round(min(radius, 2.4), 2)          # the agent's radius limit
    height = round(max(height, 2 * radius + 0.02), 2)
    anim = creature_set(tree, kind, speeds)
    if player == "Animator":
        anim_comp = {"type": "Animator", **anim}
    else:
        anim_comp = {"type": "AnimationPlayer", "clips": anim["clips"], "playAutomatically": True}
    parts = RENDER_PARTS[kind]
    check_tint_parts(kind, tree)
    drv = {"type": "MyAnimator", "render": parts[0]}
    if len(parts) > 1:
        drv["render1"] = parts[1]
    if len(parts) > 2:
        drv["render2"] = parts[2]
    if random_item:
        drv["randomItem"] = random_item
    comps = [anim_comp, drv,
             {"type": "NavAgent", "radius": round(radius, 2), "height": round(height, 2), "speed": nav_speed,
              "angularSpeed": 360, "acceleration": 12, "stoppingDistance": 0.3},
             {"type": "CapsuleCollider", "radius": radius, "height": height,
              "center": [0, round(height / 2, 2), 0]}]
    tree["components"] = comps + tree.get("components", [])
    tree["layer"] = layer
    return tree

SKINS = ["#f1c9a5", "#d9a27a", "#a8714d", "#7a4a2e", "#f5d7bd"]
ZSKINS = ["#8fb37a", "#9bb596", "#7fa08a", "#a3b57a", "#88a49c", "#b2b88a"]


def hat_cap(color):
    return lambda s: part("cap", "box", (0.36 * s, 0.1 * s, 0.4 * s), color, pos=(0, 0.38 * s, 0.03 * s),
                          children=[part("brim", "box", (0.34 * s, 0.03 * s, 0.16 * s), shade(color, 0.8),
                                         pos=(0, -0.04 * s, 0.24 * s))])


def hat_helmet(color):
    return lambda s: part("helmet", "sphere", (0.4 * s, 0.26 * s, 0.4 * s), color, pos=(0, 0.36 * s, 0), segments=8)


def hat_beret(color):
    return lambda s: part("beret", "cylinder", (0.38 * s, 0.08 * s, 0.38 * s), color, pos=(0.02 * s, 0.38 * s, 0),
                          rot=(0, 0, -10), segments=8)


def backpack(color):
    return lambda s: part("backpack", "box", (0.36 * s, 0.4 * s, 0.16 * s), color, pos=(0, 0.32 * s, -0.22 * s))


def vest(color):
    return lambda s: part("vest", "box", (0.52 * s, 0.42 * s, 0.32 * s), color, pos=(0, 0.36 * s, 0))


def belt(color):
    return lambda s: part("belt", "box", (0.52 * s, 0.07 * s, 0.32 * s), color, pos=(0, 0.03 * s, 0))


# ---------------------------------------------------------------------------
# Hero: stages 1..5, better kit each stage.

HERO_LOOKS = [
    # shirt, pants, hair, hat, extras
    ("#3d7dd8", "#2f3b52", "#3b2a1e", None, [belt("#4a3a2a")]),
    ("#4f8f3a", "#3f4a2e", "#2a1d14", hat_cap("#37622a"), [belt("#3a2d1f"), backpack("#5b4a33")]),
    ("#c0533a", "#33333d", "#1d1d1d", hat_beret("#8a2a20"), [vest("#2d2d33"), belt("#222222")]),
    ("#2f6f7a", "#26303a", None, hat_helmet("#3e5560"), [vest("#44535c"), backpack("#2f3b41")]),
    ("#e0b23a", "#25252b", None, hat_helmet("#222228"), [vest("#b8891e"), backpack("#3a3a44"), belt("#111111")]),
]


def hero(stage):
    shirt, pants, hair, hat, extras = HERO_LOOKS[stage - 1]
    h = humanoid("Hero%d" % stage, SKINS[0], shirt, pants, hair=hair, hat=hat, hold_gun=True,
                 extras_body=extras, eye="#1a1a1a")
    body = find(h, "model/hips/body")
    body["children"] += [
        node("gunRoot", pos=(0.16, 0.36, 0.32)),
        node("grenadeRoot", pos=(0.32, 0.7, 0.15)),
        node("gunFire", pos=(0.16, 0.42, 1.05), comps=[{"type": "GunFire", "bindPos": "model/hips/body/gunFire/flash"}],
             children=[
            part("flash", "cone", (0.22, 0.36, 0.22), "#ffe27a", rot=(90, 0, 0), emission="#ffb020",
                 active=False, shadows=False)]),
        node("flasLight", pos=(0, 0.5, 0.25), rot=(18, 0, 0), active=False,
             comps=[light("spot", "#fff2cc", 1.6, rng=16, spot=55)]),
        # White status pieces: the game tints these blue (slowed) or green (poisoned) and
        # back to white, so the shirt and face keep their own colours.
        part("statusBand", "box", (0.56, 0.09, 0.34), "#f4f4f0", pos=(0, 0.36, 0), rot=(0, 0, 32)),
    ]
    find(h, "model/hips/body/head")["children"].append(
        part("headband", "box", (0.345, 0.07, 0.345), "#f4f4f0", pos=(0, 0.27, 0)))
    set_layer(h, LAYER_ACTOR)
    h["tag"] = "Player"
    b = "model/hips/body/"
    h["components"] = [
        {"type": "GameActor", "flasLight": b + "flasLight", "gunRoot": b + "gunRoot", "body": b + "statusBand",
         "head": b + "head/headband", "grenadeRoot": b + "grenadeRoot", "gunFire": b + "gunFire"},
        {"type": "ThirdPersonControl", "runSpeed": 6, "rollSpeed": 6, "gravity": 20, "inAirControlAcceleration": 3},
        {"type": "CharacterController", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0], "slopeLimit": 45,
         "stepOffset": 0.4, "skinWidth": 0.04},
        # One animation set per gun type; the movement component swaps it when the gun changes.
        {"type": "Animator", "set": "Prefabs/Hero/hero_1"},
        # Only the hall cutscene walks the hero by navigation.
        {"type": "NavAgent", "enabled": False, "radius": 0.35, "height": 1.8, "speed": 3.5, "angularSpeed": 360,
         "acceleration": 12, "stoppingDistance": 0.2},
    ]
    # A soft blob shadow keeps the hero readable on dark ground.
    h["children"].append(part("shadow", "cylinder", (0.9, 0.02, 0.9), "#000000", pos=(0, 0.02, 0),
                              params={"_Alpha": 0.35}, shadows=False, layer=LAYER_ACTOR))
    return h


# ---------------------------------------------------------------------------
# Guns: model numbers 1..10, longer and heavier as the stage rises.

def gun(model):
    palette = ["#4a4d55", "#3a3f36", "#55504a", "#2e3340", "#5a3a2a", "#3c3c44", "#6a6f78", "#2b2b30",
               "#8a6a2a", "#3a4a6a"]
    accent = ["#c97a2a", "#7a9a3a", "#b0b0b0", "#3a8ad0", "#d0a040", "#d04040", "#40c0c0", "#e0e040",
              "#ff7a20", "#50e0ff"]
    body_c, acc = palette[model - 1], accent[model - 1]
    length = 0.55 + model * 0.05
    kids = [
        part("receiver", "box", (0.1, 0.14, length * 0.5), body_c, pos=(0, 0, length * 0.2)),
        part("grip", "box", (0.07, 0.16, 0.08), shade(body_c, 0.8), pos=(0, -0.12, 0.02), rot=(15, 0, 0)),
        part("stock", "box", (0.08, 0.12, 0.22), shade(body_c, 0.9), pos=(0, -0.02, -0.12)),
        part("stripe", "box", (0.105, 0.03, length * 0.3), acc, pos=(0, 0.05, length * 0.25), emission=None),
    ]
    if model in (4, 8):
        # Rotary barrels: one "Barrels" node the spin script turns about its forward axis.
        kids.append(node("Barrels", pos=(0, 0, length * 0.45), children=[
            part("barrel%d" % i, "cylinder", (0.035, length * 0.55, 0.035), "#22252a",
                 pos=(0.045 * (1 if i in (0, 1) else -1), 0.045 * (1 if i in (0, 2) else -1), length * 0.27),
                 rot=(90, 0, 0), segments=6) for i in range(4)]))
        muzzle = length * 1.0
    else:
        bl = length * (0.5 + 0.04 * model)
        kids.append(part("barrel", "cylinder", (0.045, bl, 0.045), "#22252a", pos=(0, 0.02, length * 0.45 + bl * 0.5),
                         rot=(90, 0, 0), segments=6))
        muzzle = length * 0.45 + bl
    if model >= 3:
        kids.append(part("magazine", "box", (0.06, 0.18, 0.1), shade(body_c, 0.7), pos=(0, -0.14, length * 0.3),
                         rot=(-10, 0, 0)))
    if model >= 5:
        kids.append(part("scope", "cylinder", (0.06, 0.22, 0.06), "#1e1e22", pos=(0, 0.11, length * 0.2),
                         rot=(90, 0, 0), segments=6,
                         children=[part("lens", "cylinder", (0.05, 0.01, 0.05), "#7fd8ff", pos=(0, 0.11, 0),
                                        emission="#2080a0")]))
    if model >= 9:
        kids.append(part("core", "box", (0.12, 0.08, 0.16), acc, pos=(0, 0.02, length * 0.05), emission=acc))
    kids.append(node("shotPos", pos=(0, 0.02, muzzle + 0.03)))
    comps = [{"type": "ShotPoint", "shotPos": "shotPos"}]
    if model in (4, 8):
        comps.append({"type": "Gatling", "Barrels": "Barrels", "SpinUpTime": 1, "MaxSpinRate": 1500})
    g = node("Gun%d" % model, comps=comps, children=kids)
    return set_layer(g, LAYER_GUN)


# ---------------------------------------------------------------------------
# Pets 1..10 (kind by the pet table's type column).

def pet(stage):
    """Pet looks follow the pet table's kind: 1 wolf, 2 tiger, 3 snake, 4 raptor, 5 leopard, 6 tyrannosaur."""
    looks = {
        1: lambda: quadruped("Pet1", "#9a9a9e", length=1.0, height=0.55, belly="#d8d8d8", tail=0.5),
        2: lambda: quadruped("Pet2", "#5a5a66", length=1.15, height=0.62, belly="#b8b8c0", tail=0.55, eye="#ffd040",
                             eye_glow="#806010"),
        3: lambda: snake("Pet3", "#5fae3e", size=1.0, pattern="#2f5a22"),
        4: lambda: quadruped("Pet4", "#e0a640", length=1.3, height=0.6, belly="#f4e0b0", spots="#5a3a1a",
                             ears="round", tail=0.75),
        5: lambda: quadruped("Pet5", "#e8822a", length=1.45, height=0.72, belly="#f8f0e0", stripes="#2a1a10",
                             ears="round", tail=0.7, thick=1.1),
        6: lambda: biped("Pet6", "#7a9a4a", size=0.85, stripes="#4a6a2a", crest="#c05030"),
        7: lambda: snake("Pet7", "#b04a2a", size=1.15, pattern="#f0d040", hood="#c05a30", eye_glow="#806000"),
        8: lambda: quadruped("Pet8", "#f0f0f4", length=1.55, height=0.78, belly="#ffffff", stripes="#30303a",
                             ears="round", tail=0.7, thick=1.15, eye="#40b0ff", eye_glow="#1060a0"),
        9: lambda: biped("Pet9", "#3f74b8", size=1.0, stripes="#1f3a6a", crest="#f0c040", eye_glow="#806000"),
        10: lambda: biped("Pet10", "#d8a830", size=1.3, back="#b04020", arms=0.2, eye="#ff4020", eye_glow="#a02000"),
    }
    p = looks[stage]()
    p["children"].append(part("shadow", "cylinder", (1.0, 0.02, 1.0), "#000000", pos=(0, 0.02, 0),
                              params={"_Alpha": 0.3}, shadows=False))
    set_layer(p, LAYER_PET)
    wire_creature(p, LAYER_PET, nav_speed=5)
    p["components"].insert(0, {"type": "GamePet"})
    return p


# ---------------------------------------------------------------------------
# Monsters

def zombie(name, seed, *, scale=1.0, fat=1.0, runner=False, soldier=False, glow=None, skin=None):
    skin = skin or ZSKINS[seed % len(ZSKINS)]
    shirts = ["#6b4a8a", "#8a3a3a", "#3a6a8a", "#7a7a3a", "#aa6a3a", "#4a7a5a", "#8a8a8a", "#3a3a5a",
              "#a04a6a", "#5a4a3a"]
    pants = ["#3a3a4a", "#4a3a2a", "#2a3a4a", "#4a4a3a", "#2e2e2e"]
    hair = [None, "#3a2a1a", "#6a6a6a", "#1a1a1a", "#8a5a2a"][seed % 5]
    hat = None
    extras = []
    if soldier:
        hat = hat_helmet("#4a5a3a")
        extras.append(vest("#5a6a4a"))
    elif seed % 4 == 3:
        hat = hat_cap(shirts[(seed + 3) % 10])
    if seed % 3 == 1:
        extras.append(lambda s: part("tear", "box", (0.2 * s, 0.18 * s, 0.02 * s), "#b04a3a",
                                     pos=(0.1 * s, 0.25 * s, 0.155 * s)))
    z = humanoid(name, skin, shirts[seed % 10], pants[seed % 5], hair=hair, hat=hat, zombie=True,
                 scale=scale, fat=fat, eye="#e8e040" if not glow else glow, eye_glow=glow, extras_body=extras)
    if runner:
        # Runners lean further forward.
        find(z, "model/hips/body")["rotation"] = [25, 0, 0]
    return set_layer(z, LAYER_ENEMY)


def rat(name, fur, scale=1.0):
    return quadruped(name, fur, length=0.75 * scale, height=0.3 * scale, ears="round", tail=1.0, snout="#d89090",
                     eye="#ff3030", eye_glow="#600000")


def wolf(name, fur, scale=1.0, glow=None):
    return quadruped(name, fur, length=1.2 * scale, height=0.65 * scale, belly=shade(fur, 1.5), tail=0.55,
                     eye="#ffd040" if not glow else glow, eye_glow=glow or "#504000")


def leopard(name, fur, spots, scale=1.0, glow=None):
    return quadruped(name, fur, length=1.3 * scale, height=0.6 * scale, belly="#f4e8c8", spots=spots, ears="round",
                     tail=0.75, eye_glow=glow)


def tiger(name, fur, stripes, scale=1.0, glow=None):
    return quadruped(name, fur, length=1.6 * scale, height=0.8 * scale, belly="#f8f0e0", stripes=stripes,
                     ears="round", tail=0.7, thick=1.1, eye_glow=glow)


def raptor(name, skin, stripes, scale=1.0, glow=None):
    return biped(name, skin, size=0.95 * scale, stripes=stripes, crest=shade(skin, 0.6), eye_glow=glow)


def trex(name, skin, back, scale=1.0, glow=None):
    return biped(name, skin, size=1.6 * scale, back=back, arms=0.22, eye_glow=glow)


def acid_hurler(name):
    """Family 5 spitter with a bloated acid sac on its back."""
    z = zombie(name, 14, scale=1.0, fat=1.15, skin="#9ab060", glow="#a0ff40")
    find(z, "model/hips/body")["children"].append(
        part("sac", "sphere", (0.5, 0.5, 0.4), "#b0e040", pos=(0, 0.45, -0.25), emission="#406010", segments=7))
    return z


# Ordinary monsters by enemy-table model number ("Prefabs/Monster/<n>"); families
# follow the table: 5 zombie kin, 3 rats, 2 snakes, 4 leopards, 6 tigers, 7 wolves, 9 raptors.
MONSTERS = {
    3: lambda n: zombie(n, 3, scale=1.2, fat=1.25, glow="#ff6030"),      # mutant
    4: lambda n: zombie(n, 4, scale=1.1, fat=1.6),                       # bloater
    5: lambda n: zombie(n, 5, scale=0.95, runner=True, skin="#a0b070"),  # spitter
    6: lambda n: rat(n, "#6a5a52", 1.2),                                 # sewer rat
    7: lambda n: snake(n, "#6a8a3a", pattern="#3a4a1a"),                 # viper
    8: lambda n: leopard(n, "#e0a640", "#4a2a10"),
    9: lambda n: tiger(n, "#e8822a", "#2a1a10"),
    11: lambda n: wolf(n, "#6a6a70"),
    12: lambda n: wolf(n, "#8a7050"),
    13: lambda n: wolf(n, "#3a3a42", 1.1),
    14: acid_hurler,
    21: lambda n: raptor(n, "#7a9a4a", "#4a6a2a"),
    22: lambda n: raptor(n, "#a08050", "#6a4a2a"),
    23: lambda n: raptor(n, "#5a7a9a", "#2a4a6a"),
}
MONSTER_NUMBERS = sorted(MONSTERS)


def enemy_template(tree, speeds=None, nav_speed=3.5):
    set_layer(tree, LAYER_ENEMY)
    # A zombie's cap or backpack is its random accessory: shown on about half of them.
    item = None
    for path in ("model/hips/body/head/cap", "model/hips/body/head/beret", "model/hips/body/backpack"):
        if find(tree, path) is not None:
            item = path
            break
    return wire_creature(tree, LAYER_ENEMY, speeds=speeds, nav_speed=nav_speed, random_item=item)


def monster(num):
    return enemy_template(MONSTERS[num]("Monster%d" % num))


def monster_folder(folder, i):
    """'Prefabs/Monster/1/<i>' walkers and 'Prefabs/Monster/2/<i>' runners, i in 1..10."""
    if folder == 1:
        return enemy_template(zombie("Zombie1_%d" % i, i * 3 + 1, fat=1.0 + 0.06 * (i % 3)), {"walk": 0.8})
    return enemy_template(zombie("Zombie2_%d" % i, i * 5 + 2, runner=True, scale=0.95 + 0.02 * (i % 4)), {"run": 1.2})


ELITE_KINDS = [
    # builder, colour, glow
    ("zombie", "#6a8a5a", "#ff3030"), ("zombie", "#8a6a9a", "#30ff60"), ("zombie", "#5a7a9a", "#40c0ff"),
    ("wolf", "#2a2a30", "#ff3030"), ("wolf", "#d0d0d8", "#40c0ff"), ("leopard", "#2a2a2e", "#30ff60"),
    ("tiger", "#e8822a", "#ff3030"), ("tiger", "#f0f0f4", "#40c0ff"), ("raptor", "#4a6a2a", "#ff3030"),
    ("raptor", "#2a4a8a", "#40c0ff"), ("snake", "#2a5a2a", "#30ff60"), ("snake", "#8a2a2a", "#ffd030"),
    ("rat", "#3a3038", "#ff3030"), ("zombie", "#9a5a3a", "#ffd030"), ("trex", "#5a5a3a", "#ff3030"),
    ("raptor", "#8a4a2a", "#ffd030"), ("tiger", "#3a3a3a", "#30ff60"), ("zombie", "#4a4a4a", "#ff40ff"),
]


def creature(kind, name, color, glow, scale):
    if kind == "zombie":
        return zombie(name, len(name) + int(color[1:3], 16), scale=scale, fat=1.2, glow=glow, skin=color)
    if kind == "wolf":
        return wolf(name, color, scale, glow)
    if kind == "leopard":
        return leopard(name, color, shade(color, 0.5), scale, glow)
    if kind == "tiger":
        return tiger(name, color, shade(color, 0.3), scale, glow)
    if kind == "raptor":
        return raptor(name, color, shade(color, 0.6), scale, glow)
    if kind == "trex":
        return trex(name, color, shade(color, 0.6), scale * 0.7, glow)
    if kind == "snake":
        return snake(name, color, size=scale, pattern=shade(color, 0.5), eye_glow=glow)
    if kind == "rat":
        return rat(name, color, scale * 1.6)
    raise ValueError(kind)


def spikes(color, n=3):
    return lambda s: node("spikes", children=[
        part("spike%d" % i, "cone", (0.12 * s, 0.3 * s, 0.12 * s), color, pos=((i - (n - 1) / 2) * 0.15 * s, 0.62 * s, -0.1 * s),
             rot=(-20, 0, 0)) for i in range(n)])


def elite(i):
    kind, color, glow = ELITE_KINDS[i - 1]
    c = creature(kind, "Elite%d" % i, color, glow, 1.3)
    # A glowing collar marks every elite.
    c["children"].append(part("aura", "cylinder", (1.4, 0.03, 1.4), glow, pos=(0, 0.03, 0), emission=shade(glow, 0.6),
                              params={"_Alpha": 0.45}, shadows=False))
    return enemy_template(c)


# Bosses by enemy-table model number ("Prefabs/Monster/boss/<n>"), each the giant of its family.
BOSS_KINDS = {
    101: ("zombie", "#6a7a5a", "#ff3030", 2.0),   # the butcher
    102: ("rat", "#4a4048", "#ff3030", 2.4),      # sewer queen
    103: ("snake", "#3a6a2a", "#ffd030", 2.4),    # king viper
    104: ("leopard", "#d8e0e8", "#40c0ff", 2.0),  # ghost leopard
    105: ("zombie", "#8a9a5a", "#a0ff40", 2.6),   # plague colossus
    106: ("tiger", "#c89050", "#ff3030", 2.0),    # sabretooth
    107: ("wolf", "#d0d8e8", "#40c0ff", 2.2),     # frost wolf alpha
    108: ("raptor", "#8a4a2a", "#ffd030", 2.0),   # raptor matriarch
    109: ("zombie", "#7a5a8a", "#ff40ff", 2.6),   # gravemother
    110: ("trex", "#6a7a4a", "#ff3030", 2.2),     # tyrant rex
}


def boss(model):
    kind, color, glow, scale = BOSS_KINDS[model]
    c = creature(kind, "Boss%d" % model, color, glow, scale)
    c["children"].append(part("aura", "cylinder", (1.3 * scale, 0.03, 1.3 * scale), "#ff3a2a",
                              pos=(0, 0.03, 0), emission="#a01a10", params={"_Alpha": 0.5}, shadows=False))
    if model == 106:   # sabre teeth
        head = find(c, "model/body/head")
        for side, x in (("L", -1), ("R", 1)):
            head["children"].append(part("sabre" + side, "cone", (0.08 * scale, 0.35 * scale, 0.08 * scale), "#f4f0e0",
                                         pos=(x * 0.1 * scale, -0.25 * scale, 0.45 * scale), rot=(180, 0, 0)))
    return enemy_template(c, speeds={"walk": 0.8, "attack1": 0.9, "attack2": 0.9}, nav_speed=4)


# ---------------------------------------------------------------------------
# NPCs: speakers "Prefabs/Scenes/Npc/<id>" and service NPCs "Prefabs/Scenes/Npc/s<npcID>".

NPC_SPEAKERS = {
    1: ("Doctor", dict(skin=SKINS[4], shirt="#f4f4f4", pants="#4a5a7a", hair="#8a8a8a",
                      extras=[lambda s: part("glasses", "box", (0.3 * s, 0.05 * s, 0.03 * s), "#203040",
                                             pos=(0, 0.2 * s, 0.17 * s))])),
    2: ("Trader", dict(skin=SKINS[2], shirt="#c08a30", pants="#5a3a2a", hat=hat_beret("#6a2a2a"),
                      body=[backpack("#8a5a2a")])),
    3: ("Thief", dict(skin=SKINS[1], shirt="#2a2a32", pants="#1e1e24", hat=hat_cap("#18181c"))),
    4: ("Guard", dict(skin=SKINS[3], shirt="#3a5a3a", pants="#2a3a2a", hat=hat_helmet("#3a4a3a"), body=[vest("#4a5a4a")])),
    5: ("Assistant", dict(skin=SKINS[0], shirt="#e0e8f0", pants="#3a6aa0", hair="#c0602a")),
    6: ("ArenaKeeper", dict(skin=SKINS[2], shirt="#a02a2a", pants="#2a2a2a", fat=1.3, hair="#1a1a1a")),
    7: ("Hunter", dict(skin=SKINS[1], shirt="#6a5a2a", pants="#4a3a1a", hat=hat_cap("#5a4a1a"), body=[backpack("#3a2a1a")])),
    8: ("Gentleman", dict(skin=SKINS[0], shirt="#2a2a3a", pants="#1a1a22",
                         hat=lambda s: part("tophat", "cylinder", (0.3 * s, 0.3 * s, 0.3 * s), "#101014",
                                            pos=(0, 0.5 * s, 0), segments=8))),
    9: ("Ghost", dict(skin="#d8e8ff", shirt="#c0d8ff", pants="#a0b8e8", glow="#60a0ff")),
}

NPC_SERVICE = {
    1: ("Officer", dict(skin=SKINS[3], shirt="#2a3a6a", pants="#1a2a4a", hat=hat_cap("#1a2a5a"), body=[belt("#101010")])),
    2: ("Gunsmith", dict(skin=SKINS[2], shirt="#5a5a5a", pants="#3a3a3a", body=[vest("#8a4a1a")], hair="#2a1a0a")),
    3: ("Keeper", dict(skin=SKINS[1], shirt="#4a8a4a", pants="#5a4a2a", hat=hat_cap("#2a6a2a"))),
    4: ("Pilot", dict(skin=SKINS[0], shirt="#8a6a3a", pants="#3a3a3a", hat=hat_helmet("#6a5a3a"), body=[vest("#5a3a1a")])),
    6: ("Employer", dict(skin=SKINS[4], shirt="#6a2a6a", pants="#2a2a2a", hair="#e0c060")),
}


def npc(name, spec):
    n = humanoid(name, spec["skin"], spec["shirt"], spec["pants"], hair=spec.get("hair"), hat=spec.get("hat"),
                 fat=spec.get("fat", 1.0), extras_head=spec.get("extras", []), extras_body=spec.get("body", []),
                 eye_glow=spec.get("glow"))
    if spec.get("glow"):
        for ch in _walk(n):
            for c in ch.get("components", []):
                c["params"] = {"_Alpha": 0.7}
    n["children"].append(part("shadow", "cylinder", (0.9, 0.02, 0.9), "#000000", pos=(0, 0.02, 0),
                              params={"_Alpha": 0.35}, shadows=False))
    # Tapped through a ray from the camera: a collider on the NPC; walked by the cutscene: an agent.
    n["components"] = [{"type": "AnimationPlayer", "clips": humanoid_clips(rest_pose(n, "humanoid")),
                        "playAutomatically": True},
                       {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                       # On (standing still) so a cutscene can simply send it somewhere.
                       {"type": "NavAgent", "radius": 0.35, "height": 1.8, "speed": 5,
                        "angularSpeed": 360, "acceleration": 12, "stoppingDistance": 0.2}]
    n["tag"] = "Npc"
    return n


def _walk(n):
    yield n
    for c in n.get("children", []):
        yield from _walk(c)


def story_creature():
    """'Prefabs/Scenes/Enemy/boss/102': the crawling giant lizard of the hall cutscene."""
    c = quadruped("Viper", "#4a6a3a", length=2.4, height=0.6, belly="#9ab070", ears=None, tail=1.2, thick=0.8,
                  eye="#ff4020", eye_glow="#a02000", horns="#e0d8b0", stripes="#2a3a20")
    set_layer(c, LAYER_ENEMY)
    c["components"] = [{"type": "AnimationPlayer", "clips": viper_clips(rest_pose(c, "quadruped")),
                        "playAutomatically": True},
                       {"type": "NavAgent", "radius": 1.0, "height": 1.2, "speed": 4.5, "angularSpeed": 240,
                        "acceleration": 8, "stoppingDistance": 0.5}]
    return c


def raven():
    """A crow-sized bird for the hall's roofs (its own little rig)."""
    wing = lambda side, x: part("wing" + side, "box", (0.32, 0.04, 0.22), "#1a1a22", pos=(x * 0.1, 0.05, 0),
                                offset=(x * 0.16, 0, 0))
    head = part("head", "box", (0.12, 0.12, 0.14), "#1a1a22", pos=(0, 0.1, 0.16),
                children=[part("beak", "cone", (0.05, 0.12, 0.05), "#d0a030", pos=(0, 0, 0.1), rot=(90, 0, 0))])
    body = part("body", "box", (0.18, 0.16, 0.34), "#20202a", pos=(0, 0.18, 0),
                children=[head, wing("L", -1), wing("R", 1),
                          part("tail", "box", (0.12, 0.02, 0.18), "#1a1a22", pos=(0, 0.02, -0.24), rot=(-15, 0, 0))])
    legs = [part("leg%s" % s, "box", (0.02, 0.1, 0.02), "#d0a030", pos=(x, 0.05, 0)) for s, x in (("L", -0.04), ("R", 0.04))]
    r = node("Raven", children=[node("model", children=[body] + legs)])
    joints = {"model": (0, 0, 0), "model/body": (0, 0, 0), "model/body/head": (0, 0, 0),
              "model/body/wingL": (0, 0, 0), "model/body/wingR": (0, 0, 0)}
    r["components"] = [{"type": "AnimationPlayer", "clips": raven_clips(joints), "playAutomatically": True}]
    return r


def hall_creatures(put):
    """Templates of the hall's ambient life (the behaviour scripts sit on the scene nodes)."""
    for k in range(3):
        z = zombie("HallZombie%d" % (k + 1), 20 + k * 7, fat=1.0 + 0.1 * k)
        z["components"] = [{"type": "AnimationPlayer", "clips": humanoid_clips(rest_pose(z, "humanoid")),
                            "playAutomatically": True}]
        put("Prefabs/Scenes/Hall/Zombie%d" % (k + 1), z)
    rex = trex("HallRex", "#6a7a4a", "#3a4a2a", 1.1)
    from anims import biped_clips
    rex["components"] = [{"type": "AnimationPlayer", "clips": biped_clips(rest_pose(rex, "biped")),
                          "playAutomatically": True}]
    put("Prefabs/Scenes/Hall/Rex", set_layer(rex, LAYER_ENEMY))
    pet = quadruped("HallPet", "#e8822a", length=1.45, height=0.72, belly="#f8f0e0", stripes="#2a1a10", ears="round",
                    tail=0.7, thick=1.1)
    from anims import quadruped_clips
    pet["components"] = [{"type": "AnimationPlayer", "clips": quadruped_clips(rest_pose(pet, "quadruped")),
                          "playAutomatically": True}]
    put("Prefabs/Scenes/Hall/Pet", pet)
    put("Prefabs/Scenes/Hall/Raven", raven())


def story_runner(name, tree, kind):
    """A creature of the opening cinematic: the script slides it along the road, so it
    carries no agent or driver, only its clips with "run" first (played at once)."""
    from anims import BUILDERS
    clips = BUILDERS[kind](rest_pose(tree, kind))
    clips.sort(key=lambda c: c["name"] != "run")
    tree["name"] = name
    tree["components"] = [{"type": "AnimationPlayer", "clips": clips, "playAutomatically": True}]
    return set_layer(tree, LAYER_ENEMY)


GUN_TYPES = (1, 2, 3)


def collect(put):
    for s in range(1, 6):
        put("Prefabs/Hero/%d" % s, hero(s))
    for t in GUN_TYPES:
        put("Prefabs/Hero/hero_%d" % t, hero_set(hero(1), t))
    for m in range(1, 11):
        put("Prefabs/Gun/%d" % m, gun(m))
    for p in range(1, 11):
        put("Prefabs/Pet/%d" % p, pet(p))
    for folder in (1, 2):
        for i in range(1, 11):
            put("Prefabs/Monster/%d/%d" % (folder, i), monster_folder(folder, i))
    for n in MONSTER_NUMBERS:
        put("Prefabs/Monster/%d" % n, monster(n))
    for i in range(1, 19):
        put("Prefabs/Monster/elite/%d" % i, elite(i))
    for m in sorted(BOSS_KINDS):
        put("Prefabs/Monster/boss/%d" % m, boss(m))
    for sid, (nm, spec) in NPC_SPEAKERS.items():
        put("Prefabs/Scenes/Npc/%d" % sid, npc(nm, spec))
    for sid, (nm, spec) in NPC_SERVICE.items():
        put("Prefabs/Scenes/Npc/s%d" % sid, npc(nm, spec))
    put("Prefabs/Scenes/Enemy/boss/102", story_creature())
    put("Prefabs/Scenes/Story/Rex", story_runner("StoryRex", trex("Rex", "#6a7a4a", "#3a4a2a", 1.6), "biped"))
    put("Prefabs/Scenes/Story/Raptor1", story_runner("StoryRaptor1", raptor("R1", "#7a9a4a", "#4a6a2a"), "biped"))
    put("Prefabs/Scenes/Story/Raptor2", story_runner("StoryRaptor2", raptor("R2", "#a08050", "#6a4a2a"), "biped"))
    hall_creatures(put)
