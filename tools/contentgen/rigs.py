"""Jointed low-poly creatures: humanoids, four-legged animals, two-legged
dinosaurs and snakes. Each limb is a pivot node at its joint with the mesh
hanging from it, so rotating the pivot swings the limb (what the animation
clips do). Feet stand at y = 0 and the creature faces +Z.

Joint names are shared per rig kind (see JOINTS) so one set of clips per kind
animates every creature built on it.
"""
from core import node, part, shade

JOINTS = {
    "humanoid": ["hips", "hips/body", "hips/body/head", "hips/body/armL", "hips/body/armR",
                 "hips/legL", "hips/legR"],
    "quadruped": ["body", "body/head", "body/legFL", "body/legFR", "body/legBL", "body/legBR", "body/tail"],
    "biped": ["body", "body/neck", "body/neck/head", "body/neck/head/jaw", "body/tail", "body/tail/tail2",
              "body/legL", "body/legR", "body/armL", "body/armR"],
    "snake": ["body", "body/seg1", "body/seg1/seg2", "body/seg1/seg2/seg3", "body/seg1/seg2/seg3/seg4",
              "body/neck", "body/neck/head"],
}


def humanoid(name, skin, shirt, pants, *, hair=None, hat=None, scale=1.0, fat=1.0, zombie=False,
             eye="#202020", eye_glow=None, extras_body=(), extras_head=(), shoes="#3a2e28",
             arm_color=None, hold_gun=False, layer=None):
    """A person about 1.8 * scale tall. Returns the root node (no scale on the root:
    sizes are multiplied in so child offsets stay readable)."""
    s = scale
    w = fat
    arm_color = arm_color or shirt
    head_kids = [
        part("eyeL", "box", (0.06 * s, 0.05 * s, 0.02 * s), eye, pos=(-0.07 * s, 0.2 * s, 0.165 * s),
             emission=eye_glow),
        part("eyeR", "box", (0.06 * s, 0.05 * s, 0.02 * s), eye, pos=(0.07 * s, 0.2 * s, 0.165 * s),
             emission=eye_glow),
    ]
    if hair:
        head_kids.append(part("hair", "box", (0.34 * s, 0.1 * s, 0.34 * s), hair, pos=(0, 0.36 * s, -0.01 * s)))
    if hat:
        head_kids.append(hat(s))
    head_kids.extend(e(s) for e in extras_head)
    head = part("head", "box", (0.32 * s, 0.34 * s, 0.32 * s), skin, pos=(0, 0.62 * s, 0),
                offset=(0, 0.19 * s, 0), children=head_kids,
                rot=(12, 0, 8) if zombie else None)
    arm_rot_l = (-75, 0, -8) if zombie else ((-70, 20, 0) if hold_gun else (0, 0, -6))
    arm_rot_r = (-80, 0, 8) if zombie else ((-85, -5, 0) if hold_gun else (0, 0, 6))
    arm = lambda side, x, rot: part(
        "arm" + side, "capsule", (0.15 * s, 0.62 * s, 0.15 * s), arm_color, pos=(x * s * w, 0.52 * s, 0),
        rot=rot, offset=(0, -0.27 * s, 0),
        children=[part("hand" + side, "box", (0.12 * s, 0.13 * s, 0.12 * s), skin, pos=(0, -0.6 * s, 0))])
    body_kids = [head, arm("L", -0.33, arm_rot_l), arm("R", 0.33, arm_rot_r)]
    body_kids.extend(e(s) for e in extras_body)
    body = part("body", "box", (0.5 * s * w, 0.62 * s, 0.3 * s * w), shirt, pos=(0, 0.06 * s, 0),
                offset=(0, 0.3 * s, 0), children=body_kids, rot=(10, 0, 0) if zombie else None)
    leg = lambda side, x: part(
        "leg" + side, "capsule", (0.18 * s, 0.88 * s, 0.18 * s), pants, pos=(x * s * w, 0, 0),
        offset=(0, -0.44 * s, 0),
        children=[part("foot" + side, "box", (0.17 * s, 0.1 * s, 0.28 * s), shoes, pos=(0, -0.9 * s, 0.04 * s))])
    hips = part("hips", "box", (0.44 * s * w, 0.2 * s, 0.28 * s * w), pants, pos=(0, 0.95 * s, 0),
                children=[body, leg("L", -0.12), leg("R", 0.12)])
    return node(name, children=[node("model", children=[hips])], layer=layer)


def quadruped(name, fur, *, length=1.2, height=0.6, belly=None, head_color=None, snout=None,
              ears="pointed", tail=0.6, stripes=None, spots=None, eye="#101010", eye_glow=None,
              mane=None, horns=None, thick=1.0, extras=()):
    """A four-legged animal; `length` is the body length, `height` the shoulder height."""
    L, H = length, height
    bw = 0.42 * L * thick
    bh = 0.38 * L * thick
    head_color = head_color or fur
    snout = snout or shade(fur, 0.85)
    hs = 0.32 * L * (0.85 + 0.15 * thick)
    head_kids = [
        part("snout", "box", (hs * 0.6, hs * 0.45, hs * 0.6), snout, pos=(0, -hs * 0.12, hs * 0.7)),
        part("nose", "box", (hs * 0.25, hs * 0.15, hs * 0.1), "#1c1c1c", pos=(0, hs * 0.05, hs * 1.0)),
        part("eyeL", "box", (hs * 0.12, hs * 0.12, hs * 0.05), eye, pos=(-hs * 0.28, hs * 0.18, hs * 0.5),
             emission=eye_glow),
        part("eyeR", "box", (hs * 0.12, hs * 0.12, hs * 0.05), eye, pos=(hs * 0.28, hs * 0.18, hs * 0.5),
             emission=eye_glow),
    ]
    if ears == "pointed":
        for side, x in (("L", -1), ("R", 1)):
            head_kids.append(part("ear" + side, "cone", (hs * 0.3, hs * 0.45, hs * 0.2), shade(head_color, 0.8),
                                  pos=(x * hs * 0.32, hs * 0.55, 0)))
    elif ears == "round":
        for side, x in (("L", -1), ("R", 1)):
            head_kids.append(part("ear" + side, "sphere", (hs * 0.3, hs * 0.3, hs * 0.12), "#f3a0a8",
                                  pos=(x * hs * 0.42, hs * 0.5, -hs * 0.1), segments=6))
    if horns:
        for side, x in (("L", -1), ("R", 1)):
            head_kids.append(part("horn" + side, "cone", (hs * 0.2, hs * 0.6, hs * 0.2), horns,
                                  pos=(x * hs * 0.3, hs * 0.6, -hs * 0.1), rot=(-25, 0, x * 15)))
    head = part("head", "box", (hs, hs * 0.9, hs), head_color, pos=(0, bh * 0.35, L * 0.5),
                offset=(0, 0, hs * 0.3), children=head_kids)
    body_kids = [head]
    if mane:
        body_kids.append(part("mane", "box", (bw * 1.15, bh * 1.2, L * 0.25), mane, pos=(0, bh * 0.05, L * 0.38)))
    if belly:
        body_kids.append(part("belly", "box", (bw * 0.8, bh * 0.2, L * 0.7), belly, pos=(0, -bh * 0.45, 0)))
    for i, z in enumerate((-0.3, -0.05, 0.2)):
        if stripes:
            body_kids.append(part("stripe%d" % (i + 1), "box", (bw * 1.04, bh * 0.9, L * 0.07), stripes,
                                  pos=(0, bh * 0.07, L * z)))
        if spots:
            body_kids.append(part("spot%d" % (i + 1), "box", (bw * 1.03, bh * 0.25, L * 0.1), spots,
                                  pos=(0, bh * (0.25 - 0.2 * (i % 2)), L * (z + 0.05))))
    leg_h = H - bh * 0.3
    for nm, x, z in (("legFL", -1, 1), ("legFR", 1, 1), ("legBL", -1, -1), ("legBR", 1, -1)):
        body_kids.append(part(nm, "box", (bw * 0.3, leg_h, bw * 0.32), shade(fur, 0.92),
                              pos=(x * bw * 0.33, -bh * 0.2, z * L * 0.36), offset=(0, -leg_h * 0.5, 0),
                              children=[part("paw", "box", (bw * 0.34, leg_h * 0.12, bw * 0.42),
                                             shade(fur, 0.7), pos=(0, -leg_h + leg_h * 0.06, bw * 0.05))]))
    if tail > 0:
        body_kids.append(part("tail", "capsule", (bw * 0.16, tail * L, bw * 0.16), shade(fur, 0.9),
                              pos=(0, bh * 0.25, -L * 0.5), rot=(-120, 0, 0), offset=(0, tail * L * 0.5, 0)))
    body_kids.extend(e(L) for e in extras)
    body = part("body", "box", (bw, bh, L), fur, pos=(0, H, 0), children=body_kids)
    return node(name, children=[node("model", children=[body])])


def biped(name, skin, *, size=1.0, belly=None, back=None, eye="#ffd23a", teeth="#f4f0e0", arms=0.3,
          crest=None, stripes=None, eye_glow=None, extras=()):
    """A two-legged dinosaur; `size` 1 is a 2 m tall raptor-sized animal."""
    s = size
    belly = belly or shade(skin, 1.3)
    head_kids = [
        part("jaw", "box", (0.3 * s, 0.1 * s, 0.55 * s), shade(skin, 0.85), pos=(0, -0.1 * s, 0.05 * s),
             offset=(0, 0, 0.27 * s),
             children=[part("teethLow", "box", (0.24 * s, 0.05 * s, 0.4 * s), teeth, pos=(0, 0.07 * s, 0.3 * s))]),
        part("teeth", "box", (0.3 * s, 0.05 * s, 0.45 * s), teeth, pos=(0, -0.07 * s, 0.33 * s)),
        part("eyeL", "box", (0.06 * s, 0.07 * s, 0.08 * s), eye, pos=(-0.17 * s, 0.1 * s, 0.2 * s),
             emission=eye_glow),
        part("eyeR", "box", (0.06 * s, 0.07 * s, 0.08 * s), eye, pos=(0.17 * s, 0.1 * s, 0.2 * s),
             emission=eye_glow),
    ]
    if crest:
        head_kids.append(part("crest", "wedge", (0.08 * s, 0.22 * s, 0.5 * s), crest, pos=(0, 0.22 * s, 0.05 * s)))
    head = part("head", "box", (0.34 * s, 0.26 * s, 0.7 * s), skin, pos=(0, 0.2 * s, 0.12 * s),
                offset=(0, 0.05 * s, 0.3 * s), children=head_kids)
    neck = part("neck", "box", (0.26 * s, 0.45 * s, 0.28 * s), skin, pos=(0, 0.15 * s, 0.45 * s),
                rot=(-35, 0, 0), offset=(0, 0.2 * s, 0), children=[head])
    tail2 = part("tail2", "box", (0.12 * s, 0.12 * s, 0.8 * s), skin, pos=(0, 0, -0.75 * s),
                 offset=(0, 0, -0.4 * s))
    tail = part("tail", "box", (0.26 * s, 0.24 * s, 0.8 * s), skin, pos=(0, 0.05 * s, -0.45 * s),
                rot=(-8, 0, 0), offset=(0, 0, -0.4 * s), children=[tail2])
    leg = lambda side, x: part(
        "leg" + side, "box", (0.22 * s, 0.55 * s, 0.34 * s), skin, pos=(x * 0.22 * s, -0.1 * s, -0.05 * s),
        offset=(0, -0.27 * s, 0.05 * s),
        children=[part("shin", "box", (0.13 * s, 0.55 * s, 0.13 * s), shade(skin, 0.9), pos=(0, -0.5 * s, 0.1 * s),
                       rot=(30, 0, 0), offset=(0, -0.25 * s, 0),
                       children=[part("claw", "box", (0.2 * s, 0.06 * s, 0.3 * s), shade(skin, 0.6),
                                      pos=(0, -0.5 * s, 0.08 * s), rot=(-30, 0, 0))])])
    arm = lambda side, x: part(
        "arm" + side, "box", (0.07 * s, arms * s, 0.07 * s), skin, pos=(x * 0.2 * s, -0.05 * s, 0.42 * s),
        rot=(-40, 0, 0), offset=(0, -arms * s * 0.5, 0))
    kids = [neck, tail, leg("L", -1), leg("R", 1), arm("L", -1), arm("R", 1),
            part("belly", "box", (0.34 * s, 0.12 * s, 0.7 * s), belly, pos=(0, -0.2 * s, 0.05 * s))]
    if back:
        for i in range(3):
            kids.append(part("plate%d" % (i + 1), "wedge", (0.06 * s, 0.16 * s, 0.25 * s), back,
                             pos=(0, 0.26 * s, (0.25 - i * 0.28) * s)))
    if stripes:
        for i in range(3):
            kids.append(part("stripe%d" % (i + 1), "box", (0.46 * s, 0.2 * s, 0.06 * s), stripes,
                             pos=(0, 0.06 * s, (0.2 - i * 0.22) * s)))
    kids.extend(e(s) for e in extras)
    body = part("body", "box", (0.45 * s, 0.45 * s, 0.95 * s), skin, pos=(0, 1.05 * s, 0), rot=(-8, 0, 0),
                children=kids)
    return node(name, children=[node("model", children=[body])])


def snake(name, skin, *, size=1.0, belly=None, pattern=None, hood=None, eye="#ffe14a", eye_glow=None):
    s = size
    belly = belly or shade(skin, 1.35)
    seg_len = 0.55 * s

    def seg(i, w):
        kids = []
        if pattern and i % 2 == 0:
            kids.append(part("band", "box", (w * 1.05, w * 0.65, seg_len * 0.3), pattern, pos=(0, 0.02 * s, 0)))
        return kids

    widths = [0.3, 0.27, 0.23, 0.18, 0.12]
    chain = None
    for i in range(4, 0, -1):
        w = widths[i] * s
        kids = seg(i, w) + ([chain] if chain else [])
        chain = part("seg%d" % i, "box", (w, w * 0.7, seg_len), skin if i % 2 else shade(skin, 0.88),
                     pos=(0, 0, -seg_len * 0.95), rot=(0, 20 if i % 2 else -25, 0), offset=(0, 0, -seg_len * 0.5),
                     children=kids)
    head_kids = [
        part("eyeL", "box", (0.05 * s, 0.05 * s, 0.06 * s), eye, pos=(-0.11 * s, 0.07 * s, 0.15 * s), emission=eye_glow),
        part("eyeR", "box", (0.05 * s, 0.05 * s, 0.06 * s), eye, pos=(0.11 * s, 0.07 * s, 0.15 * s), emission=eye_glow),
        part("tongue", "box", (0.03 * s, 0.01 * s, 0.16 * s), "#e0304a", pos=(0, -0.04 * s, 0.34 * s)),
    ]
    if hood:
        head_kids.append(part("hood", "box", (0.5 * s, 0.35 * s, 0.06 * s), hood, pos=(0, -0.15 * s, -0.12 * s)))
    head = part("head", "box", (0.28 * s, 0.16 * s, 0.36 * s), skin, pos=(0, 0.42 * s, 0.12 * s),
                rot=(10, 0, 0), offset=(0, 0, 0.12 * s), children=head_kids)
    neck = part("neck", "box", (0.24 * s, 0.55 * s, 0.22 * s), skin, pos=(0, 0.05 * s, 0.2 * s), rot=(-10, 0, 0),
                offset=(0, 0.25 * s, 0), children=[head,
                part("throat", "box", (0.2 * s, 0.45 * s, 0.04 * s), belly, pos=(0, 0.25 * s, 0.11 * s))])
    body = part("body", "box", (widths[0] * s, widths[0] * 0.7 * s, seg_len), skin, pos=(0, 0.12 * s, 0),
                offset=(0, 0, -seg_len * 0.3), children=[neck, chain] + seg(0, widths[0] * s))
    return node(name, children=[node("model", children=[body])])


def find(tree, path):
    """The node at a slash path below `tree` (None when absent)."""
    n = tree
    for name in path.split("/"):
        n = next((c for c in n.get("children", []) if c["name"] == name), None)
        if n is None:
            return None
    return n


def rig_of(tree):
    """Which rig kind a built creature is (by its first joints)."""
    for kind, joints in JOINTS.items():
        if all(find(tree, "model/" + j) is not None for j in joints):
            return kind
    return None
