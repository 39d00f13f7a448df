#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Seeds come from the shipped files; for table, profile and scene the first
byte of each seed picks the reader mode, datadir and scenefiles seeds are
pieces cut at byte 0x1E (see fuzz/FuzzEntries.h). Stored profiles are made here with
openssl from the cipher settings in assets/config/profile.json, so the
corpus follows the settings of the build. Run again after those change.
"""
import base64, json, pathlib, shutil, subprocess, sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "fuzz" / "corpus"
TABLES = ["local", "gun", "enemy", "pet", "talentPet", "talentGun", "talentHero", "hero", "city", "kill"]
SCENES = ["main", "loading", "city01"]
TEMPLATE_DIRS = ["Bullet", "Effect", "Gun", "Hero", "Monster", "Pet", "UI"]
TEMPLATES_PER_DIR = 3


def put(target, name, mode, data):
    d = OUT / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(bytes([mode]) + data)


def put_raw(target, name, data):
    d = OUT / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


def encipher(text):
    cfg = json.loads((ROOT / "assets/config/profile.json").read_text())
    key = cfg["desKey"].encode().hex()
    out = subprocess.run(["openssl", "enc", "-des-cbc", "-provider", "legacy", "-provider", "default",
                          "-K", key, "-iv", cfg["desIv"]], input=text.encode(), capture_output=True, check=True)
    return base64.b64encode(out.stdout)


def profiles():
    hero = lambda i, *r: dict(id=i, s1=r[0], s2=r[1], s3=r[2], s4=r[3], s5=r[4])
    fresh = dict(lan=0, mapH=1, coin=300, diamond=0, p=True, sh=False, rt=False, stn=5, logDays=0, adtime=0,
                 addelay=0, city=1, m_hp=0, m_pet_hp=0, m_eng=0, m_str=0, soundOn=True, musicOn=True, g1=False,
                 qh=1, day=0, dgt=0, dgt1=0, lrt=0, lrt_99=0, dgt_99=0, isNew=True, storyList=[], crList=[],
                 cm=0, cmf=False, isGoogle=False, loadCloudTime1=0, tg1=0,
                 hero=hero(1, 0, 0, 0, 0, 0), gun=hero(1, 0, 0, 0, 0, 0), pet=hero(1, 0, 0, 0, 0, 0))
    late = dict(fresh, lan=3, mapH=2, coin=123456, diamond=42, city=23, m_hp=87.25, stn=17, isNew=False,
                storyList=[5, 1, 3, 12], crList=[2, 1], hero=hero(4, 1, 2, 3, 4, 5), gun=hero(9, 10, 0, 20, 7, 1),
                pet=hero(3, 0, 9, 0, 9, 0))
    odd = dict(late, mapH=7, coin=-5, hero=hero(99, -1, 50, 0, 0, 0), storyList=[1, "x"], m_hp=1e300)
    return {"fresh": fresh, "late": late, "out_of_range": odd}


def main():
    if OUT.exists():
        shutil.rmtree(OUT)
    for i, t in enumerate(TABLES):
        put("table", t, i, (ROOT / "assets/data" / (t + ".txt")).read_bytes())
    for name, p in profiles().items():
        text = json.dumps(p, separators=(",", ":"))
        put("profile", name + ".json", 1, text.encode())
        put("profile", name + ".stored", 0, encipher(text))
    put("profile", "not_base64", 0, b"%%%not base64%%%")
    for s in SCENES:
        put("scene", "scene_" + s, 0, (ROOT / "assets/scenes" / (s + ".json")).read_bytes())
    for d in TEMPLATE_DIRS:
        files = sorted((ROOT / "assets/prefabs" / d).rglob("*.json"), key=lambda p: p.stat().st_size)
        for f in files[:TEMPLATES_PER_DIR]:
            put("scene", "template_" + d + "_" + f.stem, 1, f.read_bytes())
    # A whole data directory: pieces cut at 0x1E, "=" keeps a shipped table.
    tables = [(ROOT / "assets/data" / (t + ".txt")).read_bytes() for t in TABLES]
    put_raw("datadir", "all_shipped", b"\x1e".join(tables))
    for i, t in enumerate(TABLES):
        put_raw("datadir", "only_" + t, b"=\x1e" * i + tables[i])
    put_raw("datadir", "missing_gun", b"=\x1e\x1fM")
    put_raw("datadir", "directory_city", b"=\x1e" * 8 + b"\x1fD")
    put_raw("datadir", "loop_kill", b"=\x1e" * 9 + b"\x1fL")
    # A scene file plus templates of its own (Prefabs/Fuzz/1..4).
    for s in SCENES:
        put_raw("scenefiles", "scene_" + s, (ROOT / "assets/scenes" / (s + ".json")).read_bytes())
    small = lambda d: sorted((ROOT / "assets/prefabs" / d).rglob("*.json"), key=lambda p: p.stat().st_size)[0]
    own = {"name": "fuzz", "nodes": [{"name": "A", "template": "Prefabs/Fuzz/1", "position": [1, 0, 2]},
                                      {"name": "B", "template": "Prefabs/Fuzz/2", "children": [
                                          {"name": "C", "template": "Prefabs/Fuzz/1"}]}]}
    nested = {"name": "T3", "template": "Prefabs/Fuzz/1", "children": [{"name": "D", "template": "Prefabs/Fuzz/4"}]}
    put_raw("scenefiles", "own_templates", b"\x1e".join(
        [json.dumps(own).encode(), small("Effect").read_bytes(), small("Bullet").read_bytes(),
         json.dumps(nested).encode(), small("UI").read_bytes()]))
    total = sum(f.stat().st_size for f in OUT.rglob("*") if f.is_file())
    print(f"make_corpus: {sum(1 for f in OUT.rglob('*') if f.is_file())} seeds, {total // 1024} KiB in {OUT}")


if __name__ == "__main__":
    sys.exit(main())
