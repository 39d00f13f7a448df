"""The fixed scenes: the first scene ("main"), "loading", "story" and the hall
("base"). The hall's coordinates around (-60, 1.787, -40) are those the
cutscene script walks its characters to."""
import math
import random

from core import LAYER_UI, camera, light, mesh, node, part, shade
from props import box_collider, building, decal, fence, ground, wall, water

HALL_Y = 1.787


# ---------------------------------------------------------------------------
# UI helpers (widgets of the UI toolkit)

def rect(anchor_min=(0.5, 0.5), anchor_max=None, pos=(0, 0), size=(100, 100), pivot=None, stretch=False):
    r = {"type": "RectTransform"}
    if stretch:
        r["stretch"] = True
        return r
    r["anchorMin"] = list(anchor_min)
    r["anchorMax"] = list(anchor_max or anchor_min)
    if pivot:
        r["pivot"] = list(pivot)
    r["anchoredPosition"] = list(pos)
    r["size"] = list(size)
    return r


def image(sprite="", color=None, raycast=False):
    c = {"type": "Image", "sprite": sprite, "raycastTarget": raycast}
    if color:
        c["color"] = color
    return c


def label(text="", size=24, color="#ffffff", align="MiddleCenter", bold=False):
    # "fit": shrinks, then wraps at words, to fit its box in every language.
    c = {"type": "Label", "fit": True, "text": text, "fontSize": size, "color": color, "alignment": align}
    if bold:
        c["bold"] = True
    return c


def canvas(sort=0):
    # "Expand": the whole 1280x720 design on every screen shape.
    return {"type": "Canvas", "referenceResolution": [1280, 720], "scaleMode": "Expand", "sortOrder": sort}


# ---------------------------------------------------------------------------
# The first scene

def manager_refs():
    """Template references of the level manager: one entry per bullet, skill and trail id."""
    from effects import HITS, HIT_TIMES, TRACERS
    n_hits = max(HITS)
    return {
        "type": "SceneManager",
        "bulletPref": ["Prefabs/Bullet/%d" % i for i in range(1, len(TRACERS) + 1)],
        "bulletHitPref": ["Prefabs/Effect/Hit/%d" % i if i in HITS else "" for i in range(1, n_hits + 1)],
        "bulletHitDealy": [HIT_TIMES.get(i, 0.5) for i in range(1, n_hits + 1)],
        "bulletNormal": "Prefabs/Bullet/EnemyNormal",
        "bulletIce": "Prefabs/Bullet/EnemyIce",
        "bulletPoison": "Prefabs/Bullet/EnemyPoison",
        "autoObjRingPref": "Prefabs/Effect/RingNormal",
        "autoObjRingElitePref": "Prefabs/Effect/RingElite",
        "autoObjRingBossPref": "Prefabs/Effect/RingBoss",
        "tailBluePref": "Prefabs/Effect/TailBlue",
        "tailGreenPref": "Prefabs/Effect/TailGreen",
        "tailYellowPref": "Prefabs/Effect/TailYellow",
        "tailRedPref": "Prefabs/Effect/TailRed",
        "skillEffectPref": ["Prefabs/Effect/Skill/%d" % i for i in range(1, 5)],
        "npcRing": "Root/Managers/npcRing",
        "grenade": "Root/Managers/grenade",
    }


# The first-play tour (started by the level map's guide check in the first city the player
# can afford a talent in): the spotlight walks from the HUD's hero-talent door through the
# talent panel to a first upgrade and out again. Each step moves on when its element is
# tapped (the panel's tab, cell and upgrade button, and both close buttons, advance it).
# The widgets are built in code, so the steps are node paths found when the tour starts.
_TALENTS = "Root/gameUI/PanelsUI/TalentPanel/body/"
GUIDE_STEPS = ["Root/gameUI/HUD/fightUI/talentHero", _TALENTS + "talent1", _TALENTS + "upgrade/btnUpgrade",
               _TALENTS + "upgrade/btnClose", _TALENTS + "btnClose"]


def advert_panel():
    """The rewarded video's loading screen (RewardVedio): opened by the HUD's free-advert button in
    the hall and in every city, so it lives in the game UI of the first scene. Over the HUD and the
    panels, under the popups (their tips tell when there is no connection)."""
    ui = "Root/gameUI/AdvertPanel/panel/"
    box = node("box", layer=LAYER_UI, comps=[rect(size=(560, 220)), image("image/ui/panel_medium", raycast=True)],
               children=[
        node("txtLoading", layer=LAYER_UI, comps=[rect(pos=(0, 40), size=(480, 50)), label("Loading", 32, "#f4e6a0")]),
        node("degreeBg", layer=LAYER_UI, comps=[rect(pos=(0, -40), size=(440, 28)), image("image/ui/white", "#00000080")]),
        node("degree", layer=LAYER_UI, comps=[rect(pos=(0, -40), size=(436, 24)),
                                              dict(image("image/ui/white", "#58c85a"), fillMethod="Horizontal",
                                                   fillAmount=0.15)])])
    panel = node("panel", layer=LAYER_UI, active=False, comps=[rect(stretch=True), image(color="#000000b0", raycast=True)],
                 children=[box])
    return node("AdvertPanel", layer=LAYER_UI, comps=[rect(stretch=True), canvas(450),
                                                      {"type": "RewardVedio", "panel": ui[:-1],
                                                       "degree": ui + "box/degree", "txtLoading": ui + "box/txtLoading"}],
                children=[panel])


def main_scene():
    # The dialog player and the story characters' panel draw under the HUD, so they follow it;
    # MouseControl turns taps on characters into conversations.
    mgr = node("Managers", comps=[manager_refs(), {"type": "UIManager"}, {"type": "GamePanels"}, {"type": "PopupManager"},
                                  {"type": "SoundManager"}, {"type": "StoryUIManager"}, {"type": "NpcDialogPanel"},
                                  {"type": "MaskManager", "guide0": GUIDE_STEPS},
                                  {"type": "MouseControl"}],
               children=[node("grenade", template="Prefabs/Effect/Grenade", active=False),
                         node("npcRing", template="Prefabs/Effect/NpcRing", active=False)])
    cam = node("camera", tag="MainCamera", pos=(0, 12, -12), rot=(45, 0, 0), comps=[
        camera(fov=40, near=0.3, far=220, layers=[0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13], background="#1b2430"),
        {"type": "XrayEffect", "targetObject": None, "height": 3, "destTransparent": 0.2, "fadeInTime": 1,
},
        {"type": "Black_white", "grayScaleAmount": 1, "enabled": False},
        {"type": "ScreencolorsAdjuster", "brightness": 1.05, "saturation": 1.15, "contrast": 1.05}])
    # The gun camera draws the 3D models shown inside UI panels (their layer).
    gun_cam = node("gunCamera", pos=(0, -100, -4), comps=[camera(fov=30, depth=2, layers=[LAYER_UI], clear=False)])
    game_ui = node("gameUI", active=False, layer=LAYER_UI, comps=[canvas(0)], children=[
        node("tempUIRoot", layer=LAYER_UI, comps=[rect(stretch=True)]), advert_panel()])
    # The logo screen shown while the game boots: the title breathes (title-screen script).
    logo = node("loadingRoot", layer=LAYER_UI, comps=[canvas(10), {"type": "MenuCamera", "logo": "Root/loadingRoot/logo"}],
                children=[
        node("bg", layer=LAYER_UI, comps=[rect(stretch=True), image(color="#10161e")]),
        node("logo", layer=LAYER_UI, comps=[rect(pos=(0, 40), size=(520, 200)),
                                            dict(image("image/ui/logo"), preserveAspect=True)]),
        node("txtLoading", layer=LAYER_UI, comps=[rect(anchor_min=(0.5, 0), pos=(0, 70), size=(600, 40)),
                                                  label("", 26, "#d8e0e8")])])
    root = node("Root", comps=[{"type": "Root", "gameUI": "Root/gameUI", "gunCamera": "Root/gunCamera",
                                "camera": "Root/camera", "loadingRoot": "Root/loadingRoot"}],
                children=[mgr, game_ui, gun_cam, cam, logo])
    return {"name": "main", "render": {"ambient": [0.5, 0.5, 0.55], "skyColor": [0.106, 0.141, 0.188]},
            "nodes": [root, node("Sun", rot=(50, -30, 0), comps=[light("directional", "#ffffff", 1.0)])]}


# ---------------------------------------------------------------------------
# Loading screen: a slow turn round a lonely street corner at dusk.

def loading_scene():
    rnd = random.Random(7)
    props = [ground("Ground", 80, 80, "#3a4a3a")]
    for k in range(10):
        a = 2 * math.pi * k / 10
        r = 16 + rnd.uniform(0, 8)
        props.append(building("house%d" % (k + 1), rnd.uniform(4, 7), rnd.uniform(4, 7), rnd.uniform(4, 12),
                              rnd.choice(["#8a7a6a", "#6a7a8a", "#9a8a70", "#7a6a60"]), rnd, night_glow=True,
                              see_through=False))
        props[-1]["position"] = [round(math.sin(a) * r, 3), 0, round(math.cos(a) * r, 3)]
        props[-1]["rotation"] = [0, round(math.degrees(a), 1), 0]
    for k in range(6):
        a = 2 * math.pi * (k + 0.5) / 6
        props.append(node("tree%d" % (k + 1), pos=(math.sin(a) * 10, 0, math.cos(a) * 10),
                          template="Prefabs/Scenes/Prop/Tree%d" % (k % 4 + 1)))
    props.append(node("wreck", pos=(3, 0, 4), rot=(0, 30, 0), template="Prefabs/Scenes/Prop/Wreck"))
    props.append(node("zombie", pos=(-3, 0, 5), rot=(0, 160, 0), template="Prefabs/Monster/1/3"))
    ui = node("LoadingUI", layer=LAYER_UI, comps=[canvas(5)], children=[
        node("bgimg", layer=LAYER_UI, comps=[rect(stretch=True), image(color="#00000000")]),
        node("title", layer=LAYER_UI, comps=[rect(anchor_min=(0.5, 1), pos=(0, -90), size=(416, 160)),
                                            dict(image("image/ui/logo", raycast=False), preserveAspect=True)]),
        node("txtHint", layer=LAYER_UI, comps=[rect(anchor_min=(0.5, 0), pos=(0, 60), size=(1000, 60)),
                                              label("", 26, "#e8e8d8")]),
        node("paidHint", layer=LAYER_UI, active=False,
             comps=[rect(anchor_min=(1, 1), pos=(-90, -70), size=(140, 120)), image("image/ad/banner1", raycast=True),
                    {"type": "Button", "onClick": [{"target": "LoadingScreen", "component": "LoadingCamera",
                                                    "method": "clickPaid"}]}]),
        # The next scene's download where its files still have to come (the browser
        # build); the whole panel is the tap that tries a failed download again.
        node("download", layer=LAYER_UI, active=False,
             comps=[rect(anchor_min=(0.5, 0), pos=(0, 150), size=(1000, 110)), image(color="#00000000", raycast=True),
                    {"type": "Button", "onClick": [{"target": "LoadingScreen", "component": "LoadingCamera",
                                                    "method": "clickRetry"}]}],
             children=[
                 node("frame", layer=LAYER_UI, comps=[rect(anchor_min=(0.5, 0), pos=(0, 22), size=(560, 44)),
                                                     image("image/ui/bar_frame")]),
                 node("bar", layer=LAYER_UI, comps=[rect(anchor_min=(0.5, 0), pos=(0, 22), size=(548, 32)),
                                                   dict(image("image/ui/bar_fill_loading"), fillMethod="Horizontal",
                                                        fillAmount=0)]),
                 node("txtDownload", layer=LAYER_UI, comps=[rect(anchor_min=(0.5, 1), pos=(0, -20), size=(1000, 40)),
                                                           label("", 24, "#e8e8d8")])])])
    screen = node("LoadingScreen", comps=[{"type": "LoadingCamera", "camera": "LoadingScreen/Camera",
                                           "bgimg": "LoadingUI/bgimg", "txtHint": "LoadingUI/txtHint",
                                           "paidHint": "LoadingUI/paidHint", "download": "LoadingUI/download",
                                           "downloadBar": "LoadingUI/download/bar",
                                           "txtDownload": "LoadingUI/download/txtDownload", "speed": 0.1}],
                  children=[node("Camera", pos=(0, 3.5, -9), rot=(14, 0, 0),
                                 comps=[camera(fov=45, far=120, background="#2a2030")])])
    return {"name": "loading",
            "render": {"fog": True, "fogColor": [0.35, 0.3, 0.4], "fogStart": 6, "fogEnd": 40,
                       "ambient": [0.35, 0.33, 0.42], "skyColor": [0.25, 0.2, 0.3]},
            "nodes": [screen, ui, node("Sun", rot=(20, 60, 0), comps=[light("directional", "#ffb080", 0.8)]),
                      node("Set", children=props)]}


# ---------------------------------------------------------------------------
# Story: five shots (a picture board, a ruined street, a burning camp, the chase,
# the escape over the bridge).

def story_scene():
    rnd = random.Random(11)
    # Shot 1 set: a ruined street along +Z.
    street = [ground("road", 14, 80, "#4a4a50", pos=(0, 0, 30))]
    for k in range(10):
        for side in (-1, 1):
            street.append(building("ruin%d%s" % (k, "LR"[side > 0]), rnd.uniform(5, 7), rnd.uniform(6, 9),
                                   rnd.uniform(5, 14), rnd.choice(["#9a8a78", "#8a7a6a", "#a09080"]), rnd, ruined=True,
                                   see_through=False))
            street[-1]["position"] = [side * 10, 0, k * 8]
    for k in range(6):
        street.append(node("zombie%d" % (k + 1), pos=(rnd.uniform(-4, 4), 0, 10 + k * 9), rot=(0, 180, 0),
                           template="Prefabs/Monster/%d/%d" % (1 + k % 2, k + 1)))
    street.append(node("wreck1", pos=(-3, 0, 20), rot=(0, 20, 0), template="Prefabs/Scenes/Prop/Wreck"))
    street.append(node("wreck2", pos=(3, 0, 44), rot=(0, -70, 0), template="Prefabs/Scenes/Prop/Wreck"))
    # Shot 2 set: survivors' camp along +X with fires.
    camp = [ground("yard", 80, 20, "#6a5a48", pos=(30, 0, 0))]
    for k in range(6):
        camp.append(node("tent%d" % (k + 1), pos=(k * 10, 0, 5), children=[
            part("cloth", "wedge", (4, 2.5, 2), "#6a8a4a", pos=(0, 1.25, 1)),
            part("cloth2", "wedge", (4, 2.5, 2), "#5a7a3a", pos=(0, 1.25, -1), rot=(0, 180, 0))]))
        camp.append(node("fire%d" % (k + 1), pos=(k * 10 + 4, 0, 1), children=[
            part("logs", "box", (1, 0.3, 1), "#5a3a20", pos=(0, 0.15, 0)),
            part("flame", "cone", (0.9, 1.4, 0.9), "#ffb030", pos=(0, 0.9, 0), emission="#ff7010", shadows=False)],
                         comps=[light("point", "#ff9040", 1.2, rng=7)]))
    camp.append(node("survivor", pos=(20, 0, 2), rot=(0, 200, 0), template="Prefabs/Scenes/Npc/4"))
    camp.append(node("doctor", pos=(24, 0, 3), rot=(0, 160, 0), template="Prefabs/Scenes/Npc/1"))
    # Shot 3 set: the chase down a highway along +Z.
    road = [ground("highway", 16, 140, "#3a3a40", pos=(0, 0, 60))]
    for k in range(14):
        road.append(decal("lane%d" % k, 0.3, 4, "#e8e0a0", (0, k * 10)))
        road.append(node("post%d" % k, pos=(9, 0, k * 10), template="Prefabs/Scenes/Prop/Lamp"))
    road.append(node("truck", pos=(0, 0, 30), template="Prefabs/Scenes/Prop/Car4"))
    # Behind the camp: the river the survivors will cross, with their boats.
    camp.append(water("river", 120, 30, (30, 0, 26)))
    for k in range(3):
        camp.append(node("boat%d" % (k + 1), pos=(8 + k * 22, 0, 20), rot=(0, 90, 0),
                         template="Prefabs/Scenes/Prop/Boat%d" % (k + 1)))
    img = node("imgRoot", layer=LAYER_UI, comps=[canvas(1)], children=[
        node("picture", layer=LAYER_UI, comps=[rect(stretch=True), image("image/city/1")])])
    ui = node("StoryUI", layer=LAYER_UI, comps=[canvas(3)], children=[
        node("mask", layer=LAYER_UI, comps=[rect(stretch=True), image(color="#000000")]),
        node("txtStory", layer=LAYER_UI, comps=[rect(anchor_min=(0.5, 0), pos=(0, 90), size=(1100, 120)),
                                               label("", 30, "#f0f0e0")]),
        node("btnSkip", layer=LAYER_UI, active=False,
             comps=[rect(anchor_min=(1, 1), pos=(-100, -50), size=(160, 64)), image("image/ui/btn_grey", raycast=True),
                    {"type": "Button", "onClick": [{"target": "Story", "component": "Story", "method": "skip"}]}],
             children=[node("txt", layer=LAYER_UI, comps=[rect(stretch=True), label("Skip", 26),
                                                            {"type": "LocalText", "id": 1513}])])])
    # Camera marks per shot; the sets lie far apart so one shot never sees another.
    CAMP, ROAD = -400, 1000
    markers = [node("startPos1", pos=(0, 3, -6), rot=(12, 0, 0)), node("endPos1", pos=(0, 3, 50), rot=(12, 0, 0)),
               node("startPos2", pos=(CAMP - 6, 4, -12), rot=(14, 0, 0)), node("endPos2", pos=(CAMP + 54, 4, -12)),
               node("startPos3", pos=(ROAD, 4, -12), rot=(10, 0, 0)), node("endPos3", pos=(ROAD, 4, 90)),
               node("startPos4", pos=(CAMP + 50, 3, -6), rot=(8, -20, 0)), node("endPos4", pos=(CAMP + 10, 3, -6)),
               node("posF", pos=(CAMP + 20, 22, -14), rot=(40, 0, 0))]
    sets = [node("itm1", children=street), node("itm2", pos=(CAMP, 0, 0), children=camp),
            node("itm3", pos=(ROAD, 0, 0), children=road)]
    # The chase: the rex behind the camera's path, raptors coming from behind.
    # The chase: the rex runs ahead of the camera up the road, the raptors dash past from behind.
    sets.append(node("trex", pos=(ROAD, 0, 10), template="Prefabs/Scenes/Story/Rex"))
    sets.append(node("raptor1", pos=(ROAD - 3, 0, -30), template="Prefabs/Scenes/Story/Raptor1"))
    sets.append(node("raptor2", pos=(ROAD + 3, 0, -40), template="Prefabs/Scenes/Story/Raptor2"))
    story = node("Story", comps=[{"type": "Story", "mask": "StoryUI/mask", "txtStory": "StoryUI/txtStory",
                                  "camera": "Story/Camera", "itm1": "itm1", "itm2": "itm2", "itm3": "itm3",
                                  "imgRoot": "imgRoot",
                                  "startPos1": "Markers/startPos1", "startPos2": "Markers/startPos2",
                                  "startPos3": "Markers/startPos3", "startPos4": "Markers/startPos4",
                                  "endPos1": "Markers/endPos1", "endPos2": "Markers/endPos2",
                                  "endPos3": "Markers/endPos3", "endPos4": "Markers/endPos4",
                                  "posF": "Markers/posF", "trex": "trex", "raptor1": "raptor1", "raptor2": "raptor2",
                                  "btnSkip": "StoryUI/btnSkip"}],
                 children=[node("Camera", pos=(0, 3, -6), rot=(12, 0, 0), comps=[camera(fov=50, far=200, background="#28303a")])])
    return {"name": "story",
            "render": {"fog": True, "fogColor": [0.42, 0.38, 0.36], "fogStart": 20, "fogEnd": 90,
                       "ambient": [0.45, 0.42, 0.42], "skyColor": [0.55, 0.45, 0.4]},
            "nodes": [story, ui, img, node("Markers", children=markers),
                      node("Sun", rot=(35, 40, 0), comps=[light("directional", "#ffd0a0", 1.0, shadows=True)])] + sets}


# ---------------------------------------------------------------------------
# The hall: a walled compound on a plateau at height 1.787.

SERVICE_NPCS = [  # npcID, template, position (x, z), yaw
    (4, "Prefabs/Scenes/Npc/s4", (-46, -30), 200),   # pilot: city map, by the helipad
    (2, "Prefabs/Scenes/Npc/s2", (-52, -20), 180),   # gunsmith
    (3, "Prefabs/Scenes/Npc/s3", (-66, -22), 160),   # keeper of the creatures
    (6, "Prefabs/Scenes/Npc/s6", (-72, -32), 110),   # employer: hero evolution
    (1, "Prefabs/Scenes/Npc/s1", (-60, -18), 180),   # officer: missions
]


def base_scene():
    rnd = random.Random(5)
    y = HALL_Y
    cx, cz = -62.0, -36.0
    env = [ground("plateau", 70, 60, "#7a8a5a", pos=(cx, y, cz)),
           node("cliff", pos=(cx, -0.05, cz), comps=[mesh("box", (72, y * 2, 62), "#6a5a48")]),
           ground("lowland", 220, 220, "#5a7a48", pos=(cx, 0, cz))]
    env.append(decal("plaza", 16, 14, "#b8a888", (-58, y + 0.02, -31), y=y + 0.02))
    env.append(decal("path", 30, 4, "#a89878", (-76, y + 0.02, -45), y=y + 0.025))
    env.append(decal("path2", 4, 20, "#a89878", (-56, y + 0.02, -42), y=y + 0.025))
    # Walls round the compound, the west gate open towards (-82, -45).
    walls = []
    wc = "#8a7a68"
    x0, x1, z0, z1 = cx - 33, cx + 33, cz - 28, cz + 28
    walls.append(wall("wallN", x1 - x0, 4, wc, (cx, y, z1)))
    walls.append(wall("wallS", x1 - x0, 1.5, wc, (cx, y, z0)))
    walls.append(wall("wallE", z1 - z0, 3, wc, (x1, y, cz), rot=(0, 90, 0)))
    walls.append(wall("wallW1", (z1 - z0) / 2 - 5, 3, wc, (x0, y, z1 - ((z1 - z0) / 2 - 5) / 2), rot=(0, 90, 0)))
    walls.append(wall("wallW2", (z1 - z0) / 2 - 9, 3, wc, (x0, y, z0 + ((z1 - z0) / 2 - 9) / 2), rot=(0, 90, 0)))
    # Houses of the base.
    houses = []
    for k, (hx, hz, w, d, h, c) in enumerate(((-48, -12, 10, 7, 6, "#c8a078"), (-66, -12, 12, 7, 7, "#a8b8c8"),
                                            (-82, -20, 8, 10, 5, "#d8c8a8"), (-40, -44, 8, 8, 5, "#b87860"),
                                            (-84, -32, 6, 6, 4, "#9a8a78"))):
        b = building("house%d" % (k + 1), w, d, h, c, rnd, roof="gable" if k % 2 else "flat", night_glow=True)
        b["position"] = [hx, y, hz]
        houses.append(b)
    # Doors of the special places (closed; their panels come later).
    doors = [node("doorOfDeathCave", pos=(-88, y, -12), children=[
                 part("frame", "box", (3.2, 3.6, 0.6), "#3a3430", pos=(0, 1.8, 0)),
                 part("dark", "box", (2.4, 3.0, 0.1), "#101010", pos=(0, 1.5, -0.31))]),
             node("doorOfArena", pos=(-36, y, -22), rot=(0, -90, 0), children=[
                 part("frame", "box", (3.2, 3.6, 0.6), "#7a3a2a", pos=(0, 1.8, 0)),
                 part("gate", "box", (2.4, 3.0, 0.1), "#5a5a60", pos=(0, 1.5, -0.31))]),
             node("doorOfMaze", pos=(-76, y, -58), rot=(0, 180, 0), children=[
                 part("frame", "box", (3.2, 3.6, 0.6), "#4a5a3a", pos=(0, 1.8, 0)),
                 part("vines", "box", (2.4, 3.0, 0.1), "#2a4a2a", pos=(0, 1.5, -0.31))])]
    tomb = node("tombCover", pos=(-86, y, -52), comps=[mesh("box", (3, 0.4, 2), "#6a6a6a", offset=(0, 0.2, 0))])
    # NPCs: service NPCs around the plaza, speakers of the story.
    npcs = []
    for nid, tpl, (nx, nz), yaw in SERVICE_NPCS:
        npcs.append(node("npc%d" % nid, pos=(nx, y, nz), rot=(0, yaw, 0), template=tpl,
                         comps=[{"type": "Npc", "npcID": nid}]))
    speakers = [node("npcDr", pos=(-54, y, -36), rot=(0, 200, 0), template="Prefabs/Scenes/Npc/1"),
                node("npcTrder", pos=(-62, y, -42), rot=(0, 30, 0), template="Prefabs/Scenes/Npc/2"),
                node("npcThief", pos=(-80, y, -26), rot=(0, 120, 0), template="Prefabs/Scenes/Npc/3"),
                node("npcGuide", pos=(-50, y, -26), rot=(0, 220, 0), template="Prefabs/Scenes/Npc/4"),
                node("npcDeathGuide", pos=(-86, y, -15), rot=(0, 160, 0), template="Prefabs/Scenes/Npc/9")]
    flags = [node("drEventFlag", pos=(-54, y + 2.6, -36), children=[
                 part("mark", "box", (0.25, 0.7, 0.1), "#ffd030", emission="#a08010", shadows=False),
                 part("dot", "box", (0.25, 0.2, 0.1), "#ffd030", pos=(0, -0.6, 0), emission="#a08010", shadows=False)]),
             node("trderEventFlag", pos=(-62, y + 2.6, -42), active=False, children=[
                 part("mark", "box", (0.25, 0.7, 0.1), "#ffd030", emission="#a08010", shadows=False)])]
    guide = [node("guideRoad", pos=(-50, y + 0.05, -30), comps=[mesh("plane", (1.2, 1, 3), "#5aff8a",
                                                                      emission="#20a040", params={"_Alpha": 0.6})]),
             node("guideRoad1", pos=(-46, y + 0.05, -28), active=False,
                  comps=[mesh("plane", (1.2, 1, 3), "#5aff8a", emission="#20a040", params={"_Alpha": 0.6})])]
    # Ambient life: zombies behind the south fence, a rex in its pen, the standing pet, ravens, boats.
    life = []
    for k in range(6):
        zx, zz = -80 + k * 6, -75 + rnd.uniform(-2, 2)
        life.append(node("hallZombie%d" % (k + 1), pos=(zx, 0, zz), rot=(0, rnd.uniform(0, 360), 0),
                         template="Prefabs/Scenes/Hall/Zombie%d" % (k % 3 + 1),
                         comps=[{"type": "HallZombie", "moveSpeed": 1.2}]))
    life.append(fence(40))
    life[-1]["name"] = "zombieFence"
    life[-1]["position"] = [-65, 0, -69]
    life.append(node("hallDragon", pos=(-20, 0, -40), rot=(0, -90, 0), template="Prefabs/Scenes/Hall/Rex",
                     comps=[{"type": "HallDragon", "moveSpeed": 2.0, "idleTime": 3}]))
    life.append(node("hallPet", pos=(-44, y, -36), rot=(0, 220, 0), template="Prefabs/Scenes/Hall/Pet",
                     comps=[{"type": "HallPet"}]))
    for k in range(4):
        life.append(node("raven%d" % (k + 1), pos=(-48 - k * 6, y + (6.3 if k < 2 else 7.3), -12 - (k % 2)),
                         rot=(0, rnd.uniform(0, 360), 0), template="Prefabs/Scenes/Hall/Raven",
                         comps=[{"type": "Raven", "flyTime": 0 if k == 3 else 8 + 6 * k, "flySpd": 0.12,
                                 "flyacc": 0.002}]))
    life.append(water("river", 200, 26, (cx, 0, cz - 60)))
    for k in range(3):
        life.append(node("boat%d" % (k + 1), pos=(-90 + k * 24, 0, -98), rot=(0, 90 + rnd.uniform(-15, 15), 0),
                         template="Prefabs/Scenes/Prop/Boat%d" % (k + 1), comps=[{"type": "FloatShip"}]))
    trees = []
    for k in range(16):
        a = 2 * math.pi * k / 16
        trees.append(node("tree%d" % (k + 1), pos=(cx + math.sin(a) * 44, 0, cz + math.cos(a) * 40),
                          rot=(0, rnd.uniform(0, 360), 0), template="Prefabs/Scenes/Prop/Tree%d" % (k % 3 + 1)))
    for k in range(6):
        trees.append(node("innerTree%d" % (k + 1), pos=(-90 + k * 3, y, -40 + (k % 2) * 3),
                          template="Prefabs/Scenes/Prop/Tree%d" % (1 + k % 2)))
    props = [node("crate%d" % (k + 1), pos=(-44 + k * 1.3, y, -50), template="Prefabs/Scenes/Prop/Crate%d" % (k % 3 + 1))
             for k in range(4)]
    # The base's camp life: a fire pit, tents, sandbags, a flag, a watchtower and a helipad.
    props.append(node("firePit", pos=(-58, y, -33), comps=[light("point", "#ff9a40", 1.1, rng=8)], children=[
        part("stones", "cylinder", (1.6, 0.3, 1.6), "#6a6a6a", pos=(0, 0.15, 0), segments=8),
        part("logs", "box", (1.0, 0.25, 0.3), "#5a3a20", pos=(0, 0.35, 0), rot=(0, 35, 0)),
        part("logs2", "box", (1.0, 0.25, 0.3), "#5a3a20", pos=(0, 0.35, 0), rot=(0, -35, 0)),
        part("flame", "cone", (0.7, 1.1, 0.7), "#ffb030", pos=(0, 0.9, 0), emission="#ff7010", shadows=False)]))
    for k, (tx, tz, yaw, c) in enumerate(((-70, -40, 20, "#6a8a4a"), (-76, -36, -10, "#8a7a4a"), (-46, -40, 60, "#4a6a8a"))):
        props.append(node("tent%d" % (k + 1), pos=(tx, y, tz), rot=(0, yaw, 0), comps=[box_collider((3.6, 2.2, 3.6), (0, 1.1, 0))],
                          children=[part("cloth", "wedge", (3.6, 2.2, 1.8), c, pos=(0, 1.1, 0.9)),
                                    part("cloth2", "wedge", (3.6, 2.2, 1.8), shade(c, 0.85), pos=(0, 1.1, -0.9), rot=(0, 180, 0))]))
    for k in range(5):
        props.append(node("sandbags%d" % (k + 1), pos=(-92 + (k % 2) * 1.2, y, -42 + k * 1.3), rot=(0, 90, 0),
                          comps=[mesh("capsule", (1.3, 0.45, 0.6), "#b0a070", rotation=(0, 0, 90)),
                                 box_collider((1.3, 0.5, 0.6), (0, 0.2, 0))]))
    # The pole stops the hero (a thin round collider he slides round) and carves the mesh; it
    # stands off the way from the birth point to the gunsmith and off the line of a tap on him.
    props.append(node("flag", pos=(-55, y, -23), comps=[{"type": "CapsuleCollider", "radius": 0.08, "height": 6,
                                                         "center": [0, 3, 0], "nav": "obstacle"}], children=[
        part("pole", "cylinder", (0.12, 6, 0.12), "#c0c0c0", pos=(0, 3, 0), segments=6),
        part("cloth", "box", (1.6, 1.0, 0.04), "#d04a3a", pos=(0.85, 5.3, 0))]))
    tower = [part("leg%d" % k, "box", (0.25, 6, 0.25), "#6a4a2a", pos=(x, 3, z)) for k, (x, z) in
             enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    tower += [part("deck", "box", (2.8, 0.3, 2.8), "#7a5a3a", pos=(0, 6, 0)),
              part("roof", "cone", (3.4, 1.4, 3.4), "#8a3a2a", pos=(0, 8.2, 0), segments=4, rot=(0, 45, 0)),
              part("rail", "box", (2.8, 0.9, 0.1), "#6a4a2a", pos=(0, 6.6, -1.35))]
    props.append(node("watchTower", pos=(-90, y, -58), comps=[box_collider((2.4, 6, 2.4), (0, 3, 0))], children=tower))
    props.append(node("helipad", pos=(-42, y + 0.03, -30), comps=[mesh("cylinder", (7, 0.06, 7), "#4a4a50", segments=20)],
                      children=[part("h1", "box", (0.5, 0.02, 3), "#f0f0f0", pos=(-0.8, 0.04, 0)),
                                part("h2", "box", (0.5, 0.02, 3), "#f0f0f0", pos=(0.8, 0.04, 0)),
                                part("h3", "box", (1.6, 0.02, 0.5), "#f0f0f0", pos=(0, 0.04, 0))]))
    props += [node("bench%d" % (k + 1), pos=(-62 + k * 6, y, -26), template="Prefabs/Scenes/Prop/Bench") for k in range(2)]
    born = [node("BornPoint1", pos=(-53, y, -28.54), rot=(0, 0, 0))]
    npc_paths = ["NPCs/" + n["name"] for n in npcs]
    hall = node("HallManager", comps=[{"type": "HallManager", "npcThief": "Speakers/npcThief", "npcDr": "Speakers/npcDr",
                                       "npcGuide": "Speakers/npcGuide", "npcTrder": "Speakers/npcTrder",
                                       "npcDeathGuide": "Speakers/npcDeathGuide",
                                       "doorOfDeathCave": "Doors/doorOfDeathCave", "doorOfArena": "Doors/doorOfArena",
                                       "doorOfMaze": "Doors/doorOfMaze", "guideRoad": "Guide/guideRoad",
                                       "guideRoad1": "Guide/guideRoad1", "drEventFlag": "Flags/drEventFlag",
                                       "trderEventFlag": "Flags/trderEventFlag", "tombCover": "tombCover"}])
    scene_map = node("SceneMap", comps=[{"type": "SceneMap", "bornPoints": ["BornPoints/BornPoint1"],
                                         "treeRoot": "Trees",
                                         "buildingRoot": "Props", "isRandomTree": False, "sun": "sun",
                                         "npcList": npc_paths, "startArraw": "startArraw"}])
    nodes = [scene_map, hall, node("BornPoints", children=born),
             node("startArraw", pos=(-53, y + 0.05, -26.5), template="Prefabs/Effect/StartArrow"),
             node("sun", rot=(50, -35, 0), comps=[light("directional", "#fff0d8", 1.1, shadows=True)]),
             node("Environment", children=env + walls), node("Houses", children=houses),
             node("Doors", children=doors), tomb, node("NPCs", children=npcs), node("Speakers", children=speakers),
             node("Flags", children=flags), node("Guide", children=guide), node("Life", children=life),
             node("Trees", children=trees), node("Props", children=props)]
    nodes.append(promo_banner())
    return {"name": "base", "render": {"ambient": [0.52, 0.52, 0.56], "skyColor": [0.6, 0.78, 0.92]}, "nodes": nodes}


# The promotion banner (MyAD) of the hall: a small picture at the top centre, below the talent
# doors (the left edge holds the heal buttons when the hero is hurt, then the joystick's area),
# cycling the house pictures; a tap opens the promoted app's page.
PROMO_PICTURES = ["banner1", "banner2", "banner3"]
PROMO_STORE_LINK = "https://feralcities.example/more-games"


def promo_banner():
    return node("PromoUI", layer=LAYER_UI, comps=[canvas(90)], children=[
        node("banner", layer=LAYER_UI, comps=[rect(anchor_min=(0.5, 1), pos=(0, -140), size=(200, 100)),
                                              dict(image("image/ad/" + PROMO_PICTURES[0], raycast=True),
                                                   preserveAspect=True),
                                              {"type": "Button"},
                                              {"type": "MyAD", "images": PROMO_PICTURES,
                                               "storeLink": PROMO_STORE_LINK}])])
