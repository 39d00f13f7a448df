#!/usr/bin/env python3
"""Writes every scene (assets/scenes/*.json) and object template
(assets/prefabs/**.json) of the game from the builders in this folder.

    python3 tools/contentgen/gen.py            write the files (only changed ones are touched)
    python3 tools/contentgen/gen.py --check    exit 1 when the checked-in files differ
    python3 tools/contentgen/gen.py --pending  list component types left out (see below)

The scene loader refuses a component type that no C++ class registers, so the
generator scans the sources (FC_COMPONENT(Name, ...)) and leaves out the
components whose class does not exist yet; PENDING below says who brings them.
Run it again after those classes land and the content picks them up.
Output is deterministic: every random choice comes from generators seeded per file.
"""
import argparse
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import actors  # noqa: E402
import cities  # noqa: E402
import effects  # noqa: E402
import props  # noqa: E402
import scenes  # noqa: E402
from core import Writer  # noqa: E402

REPO = os.path.abspath(os.path.join(HERE, "..", ".."))

# Component types the content names and where their classes come from. Types
# not registered in the sources are left out of the written files for now.
PENDING = {
    # engine: collision, navigation, animation, UI toolkit
    "BoxCollider": "engine physics", "SphereCollider": "engine physics", "CapsuleCollider": "engine physics",
    "MeshCollider": "engine physics", "CharacterController": "engine physics", "NavAgent": "engine navigation",
    "Animator": "engine animation", "AnimationPlayer": "engine animation",
    "Canvas": "engine UI", "RectTransform": "engine UI", "Image": "engine UI", "Label": "engine UI",
    "Button": "engine UI",
    # game: level, enemies, projectiles, hero and pet, effects, hall, story, HUD pieces
    "SceneMap": "level map", "SceneEntry": "level map", "DropedItem": "level map", "BornPoint": "level map",
    "SceneManager": "level manager", "ActorBullet": "projectiles", "ActorGrenade": "projectiles",
    "Bullet": "projectiles", "HitEffect": "hit feedback", "LoseBlood": "hit feedback",
    "GameActor": "hero", "ThirdPersonControl": "hero movement", "GunFire": "hero", "ShotPoint": "level props",
    "GamePet": "pet", "MyAnimator": "animation driver", "Gatling": "screen effects", "XrayEffect": "screen effects",
    "Black_white": "screen effects", "ScreencolorsAdjuster": "screen effects",
    "HallManager": "hall", "HallZombie": "hall", "HallDragon": "hall", "HallPet": "hall", "Raven": "hall",
    "FloatShip": "hall", "LoadingCamera": "hall", "MenuCamera": "hall", "Npc": "NPCs", "NpcName": "NPCs", "Story": "story",
    "GoldAdd": "popups", "GamePanels": "progression panels", "BloodBarView": "mini map and bars", "BossBloodView": "mini map and bars",
}

# Fields that name nodes, per component type (checked on the full output, before
# unregistered components are left out, so the references are right when they land).
REF_FIELDS = {
    "Root": ["gameUI", "gunCamera", "camera", "loadingRoot"],
    "RewardVedio": ["panel", "degree", "txtLoading"],
    "SceneManager": ["npcRing", "grenade"],
    "SceneMap": ["bornPoints", "bornPoint", "enemyBornRoot", "treeRoot", "buildingRoot", "sun", "npcList", "npcBuff",
                 "endPostion", "startArraw"],
    "SceneEntry": ["trigerPoint"],
    "GameActor": ["flasLight", "gunRoot", "body", "head", "grenadeRoot", "gunFire", "blood"],
    "GunFire": ["bindPos"], "ShotPoint": ["shotPos"], "Gatling": ["Barrels"],
    "MyAnimator": ["aniFather", "render", "render1", "render2", "randomItem"],
    "LoadingCamera": ["bgimg", "camera", "txtHint", "paidHint"],
    "MenuCamera": ["logo", "mainMenuObj", "levelMenuObj"],
    "Story": ["mask", "txtStory", "camera", "itm1", "itm2", "itm3", "imgRoot", "startPos1", "startPos2", "startPos3",
              "startPos4", "endPos1", "endPos2", "endPos3", "endPos4", "posF", "trex", "raptor1", "raptor2", "btnSkip"],
    "HallManager": ["npcThief", "npcDr", "npcGuide", "npcTrder", "npcDeathGuide", "doorOfDeathCave", "doorOfArena",
                    "doorOfMaze", "guideRoad", "guideRoad1", "drEventFlag", "trderEventFlag", "tombCover"],
    "LoseBlood": ["txtBlood"], "GoldAdd": ["icon", "txtCount"], "NpcName": ["arraw", "talkBar", "txtTalk"],
    "BloodBarView": ["heart", "num"], "BossBloodView": ["name", "bloodSlider"],
}
# Fields that name object templates.
TEMPLATE_FIELDS = {
    "SceneManager": ["bulletPref", "bulletHitPref", "bulletNormal", "bulletIce", "bulletPoison", "autoObjRingPref",
                     "autoObjRingElitePref", "autoObjRingBossPref", "tailBluePref", "tailGreenPref", "tailYellowPref",
                     "tailRedPref", "skillEffectPref"],
    "Animator": ["set"],
}


def _child(n, name):
    return next((c for c in n.get("children", []) if c.get("name") == name), None)


def _resolve_in(n, parts):
    for p in parts:
        if n is None:
            return None
        n = _child(n, p)
    return n


def check_refs(rel, data, template_exists):
    """Problems with node and template references of one written file."""
    bad = []
    is_scene = "nodes" in data
    roots = data["nodes"] if is_scene else [data]

    def resolve(owner, path):
        if path == ".":
            return owner
        if path.startswith("./"):
            return _resolve_in(owner, path[2:].split("/"))
        parts = path.split("/")
        if is_scene:
            root = next((r for r in roots if r.get("name") == parts[0]), None)
            return _resolve_in(root, parts[1:]) if root else None
        return _resolve_in(roots[0], parts) if path else roots[0]

    def visit(n):
        if "template" in n and not template_exists(n["template"]):
            bad.append("%s: node '%s' builds missing template %s" % (rel, n.get("name"), n["template"]))
        for c in n.get("components", []):
            for f in REF_FIELDS.get(c["type"], []):
                v = c.get(f)
                for p in (v if isinstance(v, list) else [v]):
                    if isinstance(p, str) and resolve(n, p) is None:
                        bad.append("%s: %s.%s names '%s', which does not exist" % (rel, c["type"], f, p))
            for f in TEMPLATE_FIELDS.get(c["type"], []):
                v = c.get(f)
                for p in (v if isinstance(v, list) else [v]):
                    if isinstance(p, str) and p and not template_exists(p):
                        bad.append("%s: %s.%s names missing template %s" % (rel, c["type"], f, p))
        for ch in n.get("children", []):
            visit(ch)

    for r in roots:
        visit(r)
    return bad


_REG = re.compile(r"FC_COMPONENT\(\s*([A-Za-z_][A-Za-z0-9_]*)")


def registered_components(src_dirs):
    names = set()
    for base in src_dirs:
        for dp, _, fns in os.walk(base):
            for fn in fns:
                if fn.endswith((".cpp", ".h")):
                    with open(os.path.join(dp, fn), encoding="utf-8", errors="replace") as f:
                        for m in _REG.finditer(f.read()):
                            names.add(m.group(1))
    names.discard("Type")  # the macro's own documentation
    return names


class FilteringWriter(Writer):
    """Leaves out components whose type is not registered; remembers which."""

    def __init__(self, root, known, keep_all=False):
        super().__init__(root)
        self.known = known
        self.keep_all = keep_all
        self.dropped = {}
        self.full = {}

    def _filter(self, n, where):
        if isinstance(n, dict):
            if "components" in n:
                kept = []
                for c in n["components"]:
                    if self.keep_all or c["type"] in self.known:
                        kept.append(c)
                    else:
                        self.dropped.setdefault(c["type"], set()).add(where)
                if kept:
                    n["components"] = kept
                else:
                    del n["components"]
            for c in n.get("children", []):
                self._filter(c, where)
            for c in n.get("nodes", []):
                self._filter(c, where)

    def put(self, rel, data):
        self.full[rel] = json.loads(json.dumps(data))
        self._filter(data, rel)
        super().put(rel, data)

    def check_refs(self):
        def exists(path):
            rel = "prefabs/" + path[len("Prefabs/"):] + ".json"
            return rel in self.files or os.path.exists(os.path.join(self.root, rel))
        bad = []
        for rel, data in sorted(self.full.items()):
            bad += check_refs(rel, data, exists)
        return bad


def build(w):
    actors.collect(w.template)
    effects.collect(w.template)
    props.collect(w.template)
    w.scene("main", scenes.main_scene())
    w.scene("loading", scenes.loading_scene())
    w.scene("story", scenes.story_scene())
    w.scene("base", scenes.base_scene())
    meta = {}

    def put_scene(name, data, meta_info=None, **kw):
        meta[name] = kw.get("meta", meta_info)
        w.scene(name, data)

    for row in read_table(os.path.join(REPO, "assets", "data", "city.txt")):
        cities.city(row, put_scene)
    return meta


def read_table(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    head = lines[0].split("\t")
    return [dict(zip(head, l.split("\t"))) for l in lines[3:] if l.strip()]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--pending", action="store_true")
    ap.add_argument("--all", action="store_true", help="keep every component, registered or not")
    ap.add_argument("--verbose", action="store_true", help="one line per city")
    ap.add_argument("--src", action="append", help="extra source folders to scan for registered components")
    a = ap.parse_args()
    src = [os.path.join(REPO, "src")] + (a.src or [])
    w = FilteringWriter(os.path.join(REPO, "assets"), registered_components(src), keep_all=a.all)
    meta = build(w)
    broken = w.check_refs()
    if broken:
        print("\n".join(broken[:40]), file=sys.stderr)
        return 3
    unknown = sorted(t for t in w.dropped if t not in PENDING)
    if unknown:
        print("component types with no owner in PENDING: " + ", ".join(unknown), file=sys.stderr)
        return 2
    if a.pending:
        for t in sorted(w.dropped):
            print("%-22s %-22s %d files" % (t, PENDING[t], len(w.dropped[t])))
        return 0
    if a.check:
        bad = w.check()
        for b in bad:
            print("out of date: assets/" + b)
        return 1 if bad else 0
    w.write()
    print("wrote %d files (%d scenes); %d component types left out until registered" %
          (len(w.files), sum(1 for k in w.files if k.startswith("scenes/")), len(w.dropped)))
    for name, m in sorted(meta.items()) if a.verbose else ():
        if m:
            print("  %s: %s %dx%d, %d birth points%s%s" % (name, m["theme"], m["cols"], m["rows"], m["birth"],
                                                         ", night" if m["night"] else "", ", fog" if m["fog"] else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
