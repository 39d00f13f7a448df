"""Keyframe clips for the jointed rigs.

A clip is written as the pose of every animated joint at a few key times. The
rig's own rest pose (the rotations the builder gave each joint) is read from the
built tree and the clip's swings are added to it, so a zombie keeps its raised
arms while it walks and a hero keeps its gun up while it runs.

Clip names are the contract with the game code: creatures play "idle", "walk",
"run", "attack1", "attack2" and "dead" through their Animator states; the hero's
sets (one per gun type) carry "idle", "run", "runFire", "backFire", "standFire",
"grenade", "roll" and "dead" with the events the movement component handles.
"""
from core import r3
from rigs import JOINTS, find

# Events raised by the hero's clips (handled by the movement component).
EV_THROW = "throwGrenade"
EV_THROW_END = "throwGrenadeEnd"
EV_ROLL_END = "RollEnd"
EV_FOOT1 = "footBob1"
EV_FOOT2 = "footBob2"

CREATURE_CLIPS = ["idle", "walk", "run", "attack1", "attack2", "dead"]
HERO_CLIPS = ["idle", "run", "runFire", "backFire", "standFire", "grenade", "roll", "dead"]


def rest_pose(tree, kind):
    """Joint path (below the animated root) -> rest euler rotation."""
    pose = {"model": (0, 0, 0)}
    for j in JOINTS[kind]:
        n = find(tree, "model/" + j)
        pose["model/" + j] = tuple(n.get("rotation", (0, 0, 0))) if n else None
    return {k: v for k, v in pose.items() if v is not None}


def clip(name, length, loop, swings, rest, events=()):
    """swings: joint (short name, without "model/") -> list of (t, dx, dy, dz)."""
    tracks = []
    for joint, keys in swings.items():
        path = "model" if joint == "" else "model/" + joint
        if path not in rest:
            continue
        base = rest[path]
        flat = []
        for t, dx, dy, dz in keys:
            flat += [r3(t), r3(base[0] + dx), r3(base[1] + dy), r3(base[2] + dz)]
        tracks.append({"path": path, "rotation": flat})
    c = {"name": name, "length": r3(length), "loop": bool(loop), "tracks": tracks}
    if events:
        c["events"] = [{"time": r3(t), "name": n} for t, n in events]
    return c


def swing(period, amp, axis=0, phase=0.0, steps=4):
    """A looping sine-like swing sampled at `steps` keys plus the closing key."""
    out = []
    pattern = [0, 1, 0, -1]
    for i in range(steps + 1):
        t = period * i / steps
        v = pattern[(i + int(phase * steps)) % 4] * amp
        d = [0, 0, 0]
        d[axis] = v
        out.append((t, d[0], d[1], d[2]))
    return out


def hold(t_list, d):
    return [(t, d[0], d[1], d[2]) for t in t_list]


def seq(*keys):
    return list(keys)


# ---------------------------------------------------------------------------
# Creatures

def humanoid_clips(rest, heavy=1.0):
    legs = lambda p, a: {"hips/legL": swing(p, a), "hips/legR": swing(p, a, phase=0.5)}
    arms = lambda p, a: {"hips/body/armL": swing(p, a, phase=0.5), "hips/body/armR": swing(p, a)}
    walk = {**legs(1.2, 24), **arms(1.2, 10), "hips/body": swing(0.6, 3, axis=2, steps=4)}
    run = {**legs(0.7, 42), **arms(0.7, 22), "hips/body": hold((0, 0.7), (14, 0, 0))}
    idle = {"hips/body": seq((0, 0, 0, 0), (1.1, 4, 0, 2), (2.2, 0, 0, 0)),
            "hips/body/head": seq((0, 0, 0, 0), (1.1, -6, 12, 0), (2.2, 0, 0, 0)),
            "hips/body/armL": seq((0, 0, 0, 0), (1.1, 0, 0, -5), (2.2, 0, 0, 0)),
            "hips/body/armR": seq((0, 0, 0, 0), (1.1, 0, 0, 5), (2.2, 0, 0, 0))}
    a = 0.8 * heavy
    atk1 = {"hips/body/armR": seq((0, 0, 0, 0), (a * 0.35, -60, 0, 20), (a * 0.55, 50, 0, -10), (a, 0, 0, 0)),
            "hips/body": seq((0, 0, 0, 0), (a * 0.35, -8, 15, 0), (a * 0.55, 18, -10, 0), (a, 0, 0, 0))}
    b = 0.9 * heavy
    atk2 = {"hips/body/armL": seq((0, 0, 0, 0), (b * 0.4, -80, 0, -15), (b * 0.6, 40, 0, 0), (b, 0, 0, 0)),
            "hips/body/armR": seq((0, 0, 0, 0), (b * 0.4, -80, 0, 15), (b * 0.6, 40, 0, 0), (b, 0, 0, 0)),
            "hips/body": seq((0, 0, 0, 0), (b * 0.4, -12, 0, 0), (b * 0.6, 25, 0, 0), (b, 0, 0, 0)),
            "hips/body/head": seq((0, 0, 0, 0), (b * 0.6, 15, 0, 0), (b, 0, 0, 0))}
    dead = {"": seq((0, 0, 0, 0), (0.25, -20, 0, 0), (0.7, -90, 0, 0), (1.2, -90, 0, 0)),
            "hips/body/armL": seq((0, 0, 0, 0), (0.7, -60, 0, -40), (1.2, -60, 0, -40)),
            "hips/body/armR": seq((0, 0, 0, 0), (0.7, -60, 0, 40), (1.2, -60, 0, 40)),
            "hips/legL": seq((0, 0, 0, 0), (0.7, -20, 0, 0), (1.2, -20, 0, 0))}
    return [clip("idle", 2.2, True, idle, rest), clip("walk", 1.2, True, walk, rest),
            clip("run", 0.7, True, run, rest), clip("attack1", a, False, atk1, rest),
            clip("attack2", b, False, atk2, rest), clip("dead", 1.2, False, dead, rest)]


def quadruped_clips(rest):
    legs = lambda p, a: {"body/legFL": swing(p, a), "body/legBR": swing(p, a),
                         "body/legFR": swing(p, a, phase=0.5), "body/legBL": swing(p, a, phase=0.5)}
    gallop = lambda p, a: {"body/legFL": swing(p, a), "body/legFR": swing(p, a),
                           "body/legBL": swing(p, a, phase=0.5), "body/legBR": swing(p, a, phase=0.5)}
    tail = lambda p, a: {"body/tail": swing(p, a, axis=1)}
    idle = {"body/head": seq((0, 0, 0, 0), (1.0, 8, 18, 0), (2.0, -4, -14, 0), (3.0, 0, 0, 0)),
            "body": seq((0, 0, 0, 0), (1.5, -2, 0, 0), (3.0, 0, 0, 0)), **tail(3.0, 15)}
    walk = {**legs(1.0, 22), **tail(1.0, 18), "body/head": swing(0.5, 5)}
    run = {**gallop(0.5, 38), **tail(0.5, 10), "body": swing(0.5, 6)}
    atk1 = {"body": seq((0, 0, 0, 0), (0.25, -6, 0, 0), (0.4, 8, 0, 0), (0.7, 0, 0, 0)),
            "body/head": seq((0, 0, 0, 0), (0.25, -25, 0, 0), (0.4, 25, 0, 0), (0.7, 0, 0, 0))}
    atk2 = {"body": seq((0, 0, 0, 0), (0.35, -28, 0, 0), (0.55, 10, 0, 0), (0.9, 0, 0, 0)),
            "body/legFL": seq((0, 0, 0, 0), (0.35, -60, 0, 0), (0.55, 30, 0, 0), (0.9, 0, 0, 0)),
            "body/legFR": seq((0, 0, 0, 0), (0.35, -55, 0, 0), (0.55, 35, 0, 0), (0.9, 0, 0, 0)),
            "body/head": seq((0, 0, 0, 0), (0.35, -20, 0, 0), (0.55, 20, 0, 0), (0.9, 0, 0, 0))}
    dead = {"": seq((0, 0, 0, 0), (0.2, 0, 0, 15), (0.6, 0, 0, 90), (1.0, 0, 0, 90)),
            "body/head": seq((0, 0, 0, 0), (0.6, 20, 0, 0), (1.0, 25, 0, 0))}
    return [clip("idle", 3.0, True, idle, rest), clip("walk", 1.0, True, walk, rest),
            clip("run", 0.5, True, run, rest), clip("attack1", 0.7, False, atk1, rest),
            clip("attack2", 0.9, False, atk2, rest), clip("dead", 1.0, False, dead, rest)]


def biped_clips(rest):
    legs = lambda p, a: {"body/legL": swing(p, a), "body/legR": swing(p, a, phase=0.5)}
    idle = {"body/neck": seq((0, 0, 0, 0), (1.2, 6, 10, 0), (2.4, 0, 0, 0)),
            "body/neck/head/jaw": seq((0, 0, 0, 0), (1.2, 8, 0, 0), (2.4, 0, 0, 0)),
            "body/tail": swing(2.4, 10, axis=1)}
    walk = {**legs(1.1, 26), "body/tail": swing(1.1, 12, axis=1), "body/neck": swing(0.55, 5)}
    run = {**legs(0.6, 45), "body/tail": swing(0.6, 8, axis=1), "body": hold((0, 0.6), (10, 0, 0)),
           "body/neck": hold((0, 0.6), (12, 0, 0))}
    atk1 = {"body/neck": seq((0, 0, 0, 0), (0.3, -20, 0, 0), (0.45, 35, 0, 0), (0.8, 0, 0, 0)),
            "body/neck/head/jaw": seq((0, 0, 0, 0), (0.3, 35, 0, 0), (0.45, 0, 0, 0), (0.8, 0, 0, 0))}
    atk2 = {"body": seq((0, 0, 0, 0), (0.35, 0, 40, 0), (0.6, 0, -50, 0), (1.0, 0, 0, 0)),
            "body/tail": seq((0, 0, 0, 0), (0.35, 0, -40, 0), (0.6, 0, 60, 0), (1.0, 0, 0, 0)),
            "body/neck/head/jaw": seq((0, 0, 0, 0), (0.5, 30, 0, 0), (1.0, 0, 0, 0))}
    dead = {"": seq((0, 0, 0, 0), (0.3, 0, 0, -20), (0.8, 0, 0, -90), (1.2, 0, 0, -90)),
            "body/neck": seq((0, 0, 0, 0), (0.8, 30, 0, 0), (1.2, 30, 0, 0)),
            "body/neck/head/jaw": seq((0, 0, 0, 0), (0.8, 25, 0, 0), (1.2, 25, 0, 0))}
    return [clip("idle", 2.4, True, idle, rest), clip("walk", 1.1, True, walk, rest),
            clip("run", 0.6, True, run, rest), clip("attack1", 0.8, False, atk1, rest),
            clip("attack2", 1.0, False, atk2, rest), clip("dead", 1.2, False, dead, rest)]


def snake_clips(rest):
    def wave(p, a):
        return {"body/seg1": swing(p, a, axis=1), "body/seg1/seg2": swing(p, a, axis=1, phase=0.25),
                "body/seg1/seg2/seg3": swing(p, a, axis=1, phase=0.5),
                "body/seg1/seg2/seg3/seg4": swing(p, a, axis=1, phase=0.75)}
    idle = {**wave(3.0, 6), "body/neck": seq((0, 0, 0, 0), (1.5, -6, 10, 0), (3.0, 0, 0, 0))}
    walk = {**wave(1.2, 18), "body/neck": swing(1.2, 8, axis=1)}
    run = {**wave(0.6, 25), "body/neck": hold((0, 0.6), (20, 0, 0))}
    atk1 = {"body/neck": seq((0, 0, 0, 0), (0.3, -30, 0, 0), (0.45, 45, 0, 0), (0.75, 0, 0, 0)),
            "body/neck/head": seq((0, 0, 0, 0), (0.3, -15, 0, 0), (0.45, 20, 0, 0), (0.75, 0, 0, 0))}
    atk2 = {"body/neck": seq((0, 0, 0, 0), (0.35, -10, 40, 0), (0.55, 35, -30, 0), (0.9, 0, 0, 0)),
            **wave(0.9, 20)}
    dead = {"": seq((0, 0, 0, 0), (0.6, 0, 0, 80), (1.0, 0, 0, 90)),
            "body/neck": seq((0, 0, 0, 0), (0.6, 70, 0, 0), (1.0, 80, 0, 0))}
    return [clip("idle", 3.0, True, idle, rest), clip("walk", 1.2, True, walk, rest),
            clip("run", 0.6, True, run, rest), clip("attack1", 0.75, False, atk1, rest),
            clip("attack2", 0.9, False, atk2, rest), clip("dead", 1.0, False, dead, rest)]


BUILDERS = {"humanoid": humanoid_clips, "quadruped": quadruped_clips, "biped": biped_clips, "snake": snake_clips}


def creature_set(tree, kind, speeds=None):
    """Clips and Animator states for a creature template (inline in its Animator)."""
    rest = rest_pose(tree, kind)
    clips = BUILDERS[kind](rest)
    speeds = speeds or {}
    states = [{"name": c["name"], "clip": c["name"], "speed": r3(speeds.get(c["name"], 1))} for c in clips]
    return {"clips": clips, "states": states, "defaultState": "idle"}


# ---------------------------------------------------------------------------
# Hero sets, one per gun type: 1 pistols and rifles, 2 heavy guns, 3 energy guns.

def hero_set(tree, gun_type):
    rest = rest_pose(tree, "humanoid")
    recoil = {1: 6, 2: 10, 3: 4}.get(gun_type, 6)
    lean = {1: 6, 2: 12, 3: 8}.get(gun_type, 6)
    legs = lambda p, a: {"hips/legL": swing(p, a), "hips/legR": swing(p, a, phase=0.5)}
    feet = lambda p: [(p * 0.25, EV_FOOT1), (p * 0.75, EV_FOOT2)]
    idle = {"hips/body": seq((0, 0, 0, 0), (1.2, 3, 0, 0), (2.4, 0, 0, 0)),
            "hips/body/head": seq((0, 0, 0, 0), (1.2, -4, 10, 0), (2.4, 0, 0, 0)),
            "hips/body/armL": seq((0, 0, 0, 0), (1.2, 4, 0, 0), (2.4, 0, 0, 0))}
    run = {**legs(0.66, 40), "hips/body": hold((0, 0.66), (lean, 0, 0)),
           "hips/body/armL": swing(0.66, 12, phase=0.5), "hips/body/armR": swing(0.66, 8)}
    fire_arms = lambda p: {"hips/body/armR": seq((0, -5, 0, 0), (p * 0.3, -5 - recoil, 0, 0), (p, -5, 0, 0)),
                           "hips/body/armL": seq((0, -8, 8, 0), (p * 0.3, -8 - recoil, 8, 0), (p, -8, 8, 0))}
    run_fire = {**legs(0.66, 36), **fire_arms(0.66), "hips/body": hold((0, 0.66), (lean * 0.6, 0, 0))}
    back_fire = {**legs(0.8, -30), **fire_arms(0.8), "hips/body": hold((0, 0.8), (-4, 0, 0))}
    stand_fire = {**fire_arms(0.5), "hips/body": seq((0, 0, 0, 0), (0.15, -2, 0, 0), (0.5, 0, 0, 0)),
                  "hips/legL": hold((0, 0.5), (-10, 0, 0)), "hips/legR": hold((0, 0.5), (12, 0, 0))}
    grenade = {"hips/body/armR": seq((0, 0, 0, 0), (0.3, -150, 0, 10), (0.45, -40, 0, 0), (0.9, 0, 0, 0)),
               "hips/body": seq((0, 0, 0, 0), (0.3, -10, 20, 0), (0.45, 15, -15, 0), (0.9, 0, 0, 0))}
    roll = {"": seq((0, 0, 0, 0), (0.15, 90, 0, 0), (0.3, 180, 0, 0), (0.45, 270, 0, 0), (0.6, 360, 0, 0)),
            "hips/legL": seq((0, 0, 0, 0), (0.3, -80, 0, 0), (0.6, 0, 0, 0)),
            "hips/legR": seq((0, 0, 0, 0), (0.3, -80, 0, 0), (0.6, 0, 0, 0))}
    dead = {"": seq((0, 0, 0, 0), (0.3, -25, 0, 0), (0.8, -90, 0, 0), (1.4, -90, 0, 0)),
            "hips/body/armL": seq((0, 0, 0, 0), (0.8, 60, 0, -30), (1.4, 60, 0, -30)),
            "hips/body/armR": seq((0, 0, 0, 0), (0.8, 70, 0, 30), (1.4, 70, 0, 30))}
    clips = [clip("idle", 2.4, True, idle, rest),
             clip("run", 0.66, True, run, rest, feet(0.66)),
             clip("runFire", 0.66, True, run_fire, rest, feet(0.66)),
             clip("backFire", 0.8, True, back_fire, rest, feet(0.8)),
             clip("standFire", 0.5, True, stand_fire, rest),
             clip("grenade", 0.9, False, grenade, rest, [(0.45, EV_THROW), (0.88, EV_THROW_END)]),
             clip("roll", 0.6, False, roll, rest, [(0.58, EV_ROLL_END)]),
             clip("dead", 1.4, False, dead, rest)]
    states = [{"name": c["name"], "clip": c["name"], "speed": 1} for c in clips]
    return {"clips": clips, "states": states, "defaultState": "idle"}


HERO_EVENTS = {"grenade": [EV_THROW, EV_THROW_END], "roll": [EV_ROLL_END], "run": [EV_FOOT1, EV_FOOT2],
               "runFire": [EV_FOOT1, EV_FOOT2], "backFire": [EV_FOOT1, EV_FOOT2]}


# ---------------------------------------------------------------------------
# Named clips of the hall's ambient creatures and the cutscene creature.



def viper_clips(rest):
    """The cutscene's giant lizard: it lies on the floor, stands up, threatens, drops and crawls."""
    legs = lambda p, a: {"body/legFL": swing(p, a), "body/legBR": swing(p, a),
                         "body/legFR": swing(p, a, phase=0.5), "body/legBL": swing(p, a, phase=0.5)}
    floor = {"": hold((0, 2.0), (0, 0, 0)), "body/head": seq((0, 0, 0, 0), (1.0, 5, 10, 0), (2.0, 0, 0, 0))}
    stand = {"": seq((0, 0, 0, 0), (0.8, -35, 0, 0), (1.5, -55, 0, 0)),
             "body/head": seq((0, 0, 0, 0), (1.5, 45, 0, 0))}
    aggressive = {"": hold((0, 1.6), (-55, 0, 0)),
                  "body/head": seq((0, 45, 0, 0), (0.4, 35, -20, 0), (0.8, 50, 20, 0), (1.6, 45, 0, 0)),
                  "body/legFL": swing(1.6, 20), "body/legFR": swing(1.6, 20, phase=0.5)}
    go_floor = {"": seq((0, -55, 0, 0), (0.7, 0, 0, 0)), "body/head": seq((0, 45, 0, 0), (0.7, 0, 0, 0))}
    crawl = {**legs(0.8, 30), "body/tail": swing(0.8, 20, axis=1), "body/head": swing(0.4, 6, axis=1)}
    return [clip("idle", 2.0, True, floor, rest), clip("standUp", 1.5, False, stand, rest),
            clip("idleStandPoseAgressive", 1.6, True, aggressive, rest),
            clip("goIdleFloorPose", 0.7, False, go_floor, rest), clip("crawl", 0.8, True, crawl, rest),
            clip("walk", 0.8, True, crawl, rest)]


def raven_clips(rest):
    """Ravens: rest poses of a bird rig (see actors.raven)."""
    wings = lambda p, a: {"body/wingL": swing(p, a, axis=2), "body/wingR": swing(p, a, axis=2, phase=0.5)}
    idle = {"body": seq((0, 0, 0, 0), (0.8, 10, 0, 0), (1.6, 0, 0, 0))}
    idle_break = {"body": seq((0, 0, 0, 0), (0.3, 35, 0, 0), (0.6, 0, 0, 0), (0.9, 30, 0, 0), (1.2, 0, 0, 0)),
                  "body/head": seq((0, 0, 0, 0), (0.6, 0, 40, 0), (1.2, 0, 0, 0))}
    take_off = {"body": seq((0, 0, 0, 0), (0.4, -30, 0, 0)),
                "body/wingL": seq((0, 0, 0, 0), (0.2, 0, 0, 70), (0.4, 0, 0, -40)),
                "body/wingR": seq((0, 0, 0, 0), (0.2, 0, 0, -70), (0.4, 0, 0, 40))}
    fly = {"body": hold((0, 0.4), (-15, 0, 0)), **wings(0.4, 60)}
    return [clip("idle", 1.6, True, idle, rest), clip("idle break", 1.2, False, idle_break, rest),
            clip("take off", 0.4, False, take_off, rest), clip("fly", 0.4, True, fly, rest)]
