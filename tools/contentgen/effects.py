"""Projectiles, hit effects, lock rings, trails, skill auras and the holders of
floating labels."""
import math

from core import LAYER_UI, node, part, r3, shade


def ring_mesh(r_in, r_out, color, seg=24, y=0.0, emission=None, alpha=None):
    """A flat ring as a custom mesh (triangles face up)."""
    verts, idx = [], []
    for i in range(seg):
        a = 2 * math.pi * i / seg
        c, s = math.cos(a), math.sin(a)
        verts += [r_in * c, y, r_in * s, r_out * c, y, r_out * s]
    for i in range(seg):
        a, b = 2 * i, 2 * i + 1
        c, d = 2 * ((i + 1) % seg), 2 * ((i + 1) % seg) + 1
        idx += [a, c, b, b, c, d]
    m = {"type": "MeshRenderer", "shape": "custom", "size": [r3(2 * r_out), 0.01, r3(2 * r_out)], "color": color,
         "vertices": [r3(v) for v in verts], "indices": idx, "castShadows": False}
    if emission:
        m["emission"] = emission
    if alpha is not None:
        m["params"] = {"_Alpha": alpha}
    return m


# Tracer looks per bullet id 1..10: colour, length, thickness.
TRACERS = [
    ("#ffe27a", 0.6, 0.05), ("#ffd050", 0.7, 0.06), ("#ff9a40", 0.8, 0.07), ("#ff6a30", 0.9, 0.08),
    ("#ff4a2a", 0.7, 0.16), ("#ff7a1a", 0.8, 0.2), ("#7ae0ff", 1.1, 0.06), ("#b07aff", 1.0, 0.08),
    ("#7aff9a", 1.2, 0.07), ("#ffffff", 1.4, 0.09),
]


def tracer(i):
    col, length, th = TRACERS[i - 1]
    kids = [part("core", "capsule", (th, length, th), "#ffffff", rot=(90, 0, 0), emission=col, shadows=False),
            part("glow", "capsule", (th * 2.2, length * 1.1, th * 2.2), col, rot=(90, 0, 0), emission=shade(col, 0.7),
                 params={"_Alpha": 0.4}, shadows=False)]
    if i in (5, 6):   # explosive rounds carry a fat head
        kids.append(part("head", "sphere", (th * 1.8, th * 1.8, th * 2.4), col, pos=(0, 0, length * 0.5),
                         emission=col, shadows=False, segments=6))
    return node("Tracer%d" % i, active=True, comps=[{"type": "ActorBullet", "mode": i}], children=kids)


def creature_bullet(kind):
    col = {"Normal": "#ff8a3a", "Ice": "#8ad8ff", "Poison": "#8aff5a"}[kind]
    return node("Bullet" + kind, comps=[{"type": "Bullet", "spd": 6}], children=[
        part("core", "sphere", (0.22, 0.22, 0.22), "#ffffff", emission=col, segments=6, shadows=False),
        part("glow", "sphere", (0.42, 0.42, 0.5), col, emission=shade(col, 0.6), segments=6,
             params={"_Alpha": 0.45}, shadows=False)])


# Hit effects per bullet id 1..13 (9 = creature projectile, 11..13 thrown skills).
# Display time of each hit effect [s]: the blasts linger.
HIT_TIMES = {1: 0.3, 2: 0.3, 3: 0.35, 4: 0.35, 5: 0.8, 6: 0.9, 7: 0.35, 8: 0.4, 9: 0.4, 10: 0.45, 11: 1.2, 12: 1.2,
             13: 1.2}

HITS = {
    1: ("#ffe27a", 0.35), 2: ("#ffd050", 0.4), 3: ("#ff9a40", 0.45), 4: ("#ff6a30", 0.5), 5: ("#ff5a1a", 1.6),
    6: ("#ff7a1a", 2.0), 7: ("#7ae0ff", 0.5), 8: ("#b07aff", 0.55), 9: ("#ff8a3a", 0.5), 10: ("#ffffff", 0.6),
    11: ("#7aff5a", 6.0), 12: ("#8ad8ff", 6.0), 13: ("#ff6a20", 6.0),
}


def hit_effect(i):
    col, size = HITS[i]
    kids = [part("flash", "sphere", (size * 0.5, size * 0.5, size * 0.5), "#ffffff", emission=col, segments=6,
                 shadows=False, params={"_Alpha": 0.8})]
    n = 6 if size < 1 else 10
    for k in range(n):
        a = 2 * math.pi * k / n
        kids.append(part("spark%d" % (k + 1), "box", (size * 0.08, size * 0.08, size * 0.35), col,
                         pos=(math.sin(a) * size * 0.35, 0.1 * (k % 3) * size, math.cos(a) * size * 0.35),
                         rot=(-20 - 15 * (k % 3), math.degrees(a), 0), emission=col, shadows=False))
    if size >= 1:
        kids.append(node("blastRing", comps=[ring_mesh(size * 0.35, size * 0.5, col, emission=shade(col, 0.8),
                                                       y=0.05, alpha=0.6)]))
        kids.append(part("smoke", "sphere", (size * 0.6, size * 0.35, size * 0.6), "#6a6a6a", pos=(0, size * 0.15, 0),
                         segments=6, params={"_Alpha": 0.5}, shadows=False))
    return node("Hit%d" % i, comps=[{"type": "HitEffect", "id": i - 1, "delay": HIT_TIMES[i]}], children=kids)


def grenade():
    return node("Grenade", comps=[{"type": "ActorGrenade", "g": -9.8, "spd": 12}], children=[
        part("shell", "capsule", (0.18, 0.3, 0.18), "#4a5a3a", rot=(90, 0, 0)),
        part("band", "cylinder", (0.2, 0.06, 0.2), "#d0c040", rot=(90, 0, 0), emission="#605010"),
        part("pin", "box", (0.04, 0.06, 0.04), "#c0c0c0", pos=(0, 0.1, 0.08))])


def skill_effect(i):
    if i in (2, 3):   # poison and ice charges: a small coloured swirl (the charges are thrown, not worn)
        col = "#7aff5a" if i == 2 else "#8ad8ff"
        return node("SkillCharge%d" % i, children=[
            node("swirl", comps=[ring_mesh(0.25, 0.35, col, emission=shade(col, 0.6), alpha=0.8)]),
            part("orb", "sphere", (0.2, 0.2, 0.2), col, pos=(0, 0.15, 0), emission=col, segments=6, shadows=False)])
    if i == 1:   # rapid fire: a spinning orange halo above the head
        return node("SkillRapid", children=[
            node("halo", comps=[ring_mesh(0.3, 0.42, "#ffb030", emission="#ff8010", alpha=0.85)]),
            part("spark", "cone", (0.12, 0.2, 0.12), "#ffd060", pos=(0, 0.12, 0), emission="#ffa020", shadows=False)])
    return node("SkillShield", children=[   # shield: a translucent bubble around the hero
        part("bubble", "sphere", (2.0, 2.3, 2.0), "#7ad0ff", pos=(0, -0.5, 0), emission="#1a5080", segments=12,
             params={"_Alpha": 0.3}, shadows=False),
        node("rim", pos=(0, -1.45, 0), comps=[ring_mesh(0.9, 1.05, "#9ae0ff", emission="#3a90c0", alpha=0.7)])])


def lock_ring(kind):
    col, r = {"Normal": ("#ff4a3a", 0.6), "Elite": ("#ffb02a", 0.9), "Boss": ("#ff2a6a", 1.6)}[kind]
    kids = []
    for k in range(4):
        a = math.pi / 2 * k
        kids.append(part("tick%d" % (k + 1), "box", (0.08, 0.02, r * 0.35), col, emission=col,
                         pos=(math.sin(a) * r * 1.05, 0.01, math.cos(a) * r * 1.05), rot=(0, math.degrees(a), 0),
                         shadows=False))
    return node("Ring" + kind, comps=[ring_mesh(r * 0.82, r, col, emission=shade(col, 0.7), alpha=0.9)],
                children=kids)


def tail(kind):
    col = {"Blue": "#4a8aff", "Green": "#4aff7a", "Yellow": "#ffd040", "Red": "#ff3a2a"}[kind]
    kids = [part("mote%d" % (k + 1), "sphere", (0.12, 0.12, 0.12), col, emission=col, segments=5, shadows=False,
                 pos=(math.sin(k * 2.1) * 0.5, 0.25 + 0.2 * (k % 3), math.cos(k * 2.1) * 0.5)) for k in range(5)]
    return node("Tail" + kind, comps=[ring_mesh(0.2, 0.75, col, emission=shade(col, 0.6), alpha=0.35)], children=kids)


def npc_ring():
    return node("NpcRing", children=[node("ring", comps=[ring_mesh(0.55, 0.7, "#5aff8a", emission="#20a040",
                                                                  alpha=0.9)])])


def _rect(size, pos=(0, 0)):
    return {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": list(pos),
            "size": list(size)}


def _label(text, size, color="#ffffff", bold=False):
    c = {"type": "Label", "fit": True, "text": text, "fontSize": size, "color": color, "alignment": "MiddleCenter"}
    if bold:
        c["bold"] = True
    return c


def _image(sprite, color=None):
    c = {"type": "Image", "sprite": sprite, "raycastTarget": False}
    if color:
        c["color"] = color
    return c


def ui_templates():
    """HUD pieces instantiated at run time: damage numbers, flying reward labels,
    NPC name labels, overhead bars and minimap icons."""
    L = LAYER_UI
    return {
        "LoseBlood": node("LoseBlood", layer=L, comps=[_rect((220, 60)), {"type": "LoseBlood", "txtBlood": "txtBlood"}],
                          children=[node("txtBlood", layer=L, comps=[_rect((220, 60)), _label("0", 30, "#ffffff", True)])]),
        "GoldAdd": node("GoldAdd", layer=L, comps=[_rect((160, 48)), {"type": "GoldAdd", "icon": "icon", "txtCount": "txtCount"}],
                        children=[node("icon", layer=L, comps=[_rect((40, 40), (-50, 0)), _image("image/icon/rewardIcon/p1")]),
                                  node("txtCount", layer=L, comps=[_rect((110, 48), (25, 0)), _label("+0", 28, "#ffe070", True)])]),
        "NpcName": node("NpcName", layer=L, comps=[_rect((220, 50)), {"type": "NpcName", "arraw": "arraw", "talkBar": "talkBar",
                                                                      "txtTalk": "talkBar/txtTalk"}],
                        children=[node("txtName", layer=L, comps=[_rect((220, 40)), _label("", 24, "#ffe9a0", True)]),
                                  node("arraw", layer=L, active=False, comps=[_rect((36, 36), (0, 46)), _image("image/ui/npc_arrow")]),
                                  node("talkBar", layer=L, active=False, comps=[_rect((300, 70), (0, 70)), _image("image/ui/bubble")],
                                       children=[node("txtTalk", layer=L, comps=[_rect((280, 60)), _label("", 20, "#202020")])])]),
        "BloodBar": node("BloodBar", layer=L, comps=[_rect((120, 16)), {"type": "BloodBarView", "heart": "heart", "num": "num"}],
                         children=[node("bg", layer=L, comps=[_rect((120, 16)), _image("image/ui/bar_small_frame")]),
                                   node("heart", layer=L, comps=[_rect((116, 12)), {"type": "Image", "sprite": "image/ui/bar_small_fill_red",
                                                                                    "fillMethod": "Horizontal", "fillAmount": 1,
                                                                                    "raycastTarget": False}]),
                                   node("num", layer=L, active=False, comps=[_rect((120, 20), (0, 16)), _label("", 16)])]),
        "BossBlood": node("BossBlood", layer=L, comps=[_rect((300, 40)), {"type": "BossBloodView", "name": "name",
                                                                          "bloodSlider": "bloodSlider"}],
                          children=[node("name", layer=L, comps=[_rect((300, 20), (0, 16)), _label("", 18, "#ffd0c0", True)]),
                                    node("bloodSlider", layer=L, comps=[_rect((300, 14)), {"type": "Image", "sprite": "image/ui/bar_small_fill_red",
                                                                                             "fillMethod": "Horizontal",
                                                                                             "raycastTarget": False}])]),
        "MapIcon": node("MapIcon", layer=L, comps=[_rect((14, 14)), _image("image/icon/map/enemyIcon")]),
    }


def start_arrow():
    return node("StartArrow", children=[
        part("shaft", "box", (0.5, 0.04, 1.6), "#5aff8a", pos=(0, 0.03, -0.3), emission="#20a040", shadows=False),
        part("head", "wedge", (1.3, 0.04, 1.0), "#5aff8a", pos=(0, 0.03, 0.9), emission="#20a040", shadows=False)])


def collect(put):
    for i in range(1, len(TRACERS) + 1):
        put("Prefabs/Bullet/%d" % i, tracer(i))
    for k in ("Normal", "Ice", "Poison"):
        put("Prefabs/Bullet/Enemy" + k, creature_bullet(k))
    for i in sorted(HITS):
        put("Prefabs/Effect/Hit/%d" % i, hit_effect(i))
    put("Prefabs/Effect/Grenade", grenade())
    for i in (1, 2, 3, 4):
        put("Prefabs/Effect/Skill/%d" % i, skill_effect(i))
    for k in ("Normal", "Elite", "Boss"):
        put("Prefabs/Effect/Ring" + k, lock_ring(k))
    for k in ("Blue", "Green", "Yellow", "Red"):
        put("Prefabs/Effect/Tail" + k, tail(k))
    put("Prefabs/Effect/NpcRing", npc_ring())
    put("Prefabs/Effect/StartArrow", start_arrow())
    for name, t in ui_templates().items():
        put("Prefabs/UI/" + name, t)
