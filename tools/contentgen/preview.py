#!/usr/bin/env python3
"""Screenshots of scenes as the game's camera sees them, and a contact sheet.

    python3 tools/contentgen/preview.py --exe build/dev/feral-cities --out docs/content [city01 base city14@20,40 ...]

(NAME@X,Z puts the camera over that ground point instead of the first born point.)

A city or the hall has no camera of its own (the main camera lives with Root in
the first scene), so each shot is taken from a copy of the scene with a camera
45 degrees above and behind the hero's first born point, the hero, its pet and a
few of the city's monsters standing near it. The copies live in a temporary
asset root (FC_ASSETS); the real assets are only read. Needs xvfb-run.
"""
import argparse
import json
import os
import struct
import zlib
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))


def find_node(nodes, path):
    parts = path.split("/")
    cur = next((n for n in nodes if n.get("name") == parts[0]), None)
    for p in parts[1:]:
        if cur is None:
            return None
        cur = next((c for c in cur.get("children", []) if c.get("name") == p), None)
    return cur


def preview_scene(scene, monsters, night=False, height=13.0, at=None):
    nodes = scene["nodes"]
    if night:   # the HUD puts the sun out at night; so does the preview
        for n in nodes:
            if n.get("name") == "sun":
                n["active"] = False
    smap = next((c for n in nodes for c in n.get("components", []) if c.get("type") == "SceneMap"), None)
    born = [0, 0, 0]
    if smap and smap.get("bornPoints"):
        b = find_node(nodes, smap["bornPoints"][0])
        if b:
            born = b.get("position", [0, 0, 0])
    x, y, z = born
    if at:
        x, z = at
    extra = [
        {"name": "PreviewCamera", "tag": "MainCamera", "position": [x, y + height, z - height], "rotation": [45, 0, 0],
         "components": [{"type": "Camera", "fov": 40, "near": 0.3, "far": 220}]},
        {"name": "PreviewHero", "template": "Prefabs/Hero/3", "position": [x, y, z + 1]},
        {"name": "PreviewGun", "template": "Prefabs/Gun/5", "position": [x + 0.16, y + 1.37, z + 1.32]},
        {"name": "PreviewPet", "template": "Prefabs/Pet/5", "position": [x + 1.8, y, z], "rotation": [0, 30, 0]},
    ]
    for k, m in enumerate(monsters):
        extra.append({"name": "PreviewMonster%d" % k, "template": m,
                      "position": [x - 4 + 2.6 * k, y, z + 7 + (k % 2) * 1.5], "rotation": [0, 180 + 15 * k, 0]})
    scene = dict(scene)
    scene["nodes"] = nodes + extra
    return scene


def read_png(path):
    """8-bit RGB or RGBA, non-interlaced PNG -> (width, height, rows of RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, inter = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 6) and inter == 0, path
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if bpp == 3 else bytes(v for k, v in enumerate(line) if k % 4 != 3))
        prev = line
    return w, h, rows


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + r for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def contact_sheet(shots, out, cols=3, scale=2, gap=6):
    """Shots shrunk by `scale` (point sampling) in a grid on a dark background."""
    imgs = [read_png(p) for p in shots]
    tw, th = imgs[0][0] // scale, imgs[0][1] // scale
    rows_n = (len(imgs) + cols - 1) // cols
    W, H = cols * tw + (cols + 1) * gap, rows_n * th + (rows_n + 1) * gap
    canvas = [bytearray(b"\x18\x1c\x22" * W) for _ in range(H)]
    for k, (w, h, rows) in enumerate(imgs):
        ox, oy = gap + (k % cols) * (tw + gap), gap + (k // cols) * (th + gap)
        for y in range(th):
            src = rows[y * scale]
            line = bytearray(tw * 3)
            for x in range(tw):
                line[x * 3:x * 3 + 3] = src[x * scale * 3:x * scale * 3 + 3]
            canvas[oy + y][ox * 3:(ox + tw) * 3] = line
    write_png(out, W, H, [bytes(r) for r in canvas])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", default=os.path.join(REPO, "build", "dev", "feral-cities"))
    ap.add_argument("--out", default=os.path.join(REPO, "docs", "content"))
    ap.add_argument("--frame", type=int, default=20)
    ap.add_argument("--keep", action="store_true", help="keep the single shots next to the sheet")
    ap.add_argument("scenes", nargs="*")
    a = ap.parse_args()
    a.out = os.path.abspath(a.out)
    names = a.scenes or ["base", "city01", "city05", "city09", "city14", "city17", "city24", "city30", "city44"]
    monsters = {"default": ["Prefabs/Monster/1/2", "Prefabs/Monster/2/5", "Prefabs/Monster/11", "Prefabs/Monster/elite/9",
                            "Prefabs/Monster/boss/101"]}
    nights = set()
    with open(os.path.join(REPO, "assets", "data", "city.txt"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    head = lines[0].split("\t")
    for line in lines[3:]:
        if line.strip():
            row = dict(zip(head, line.split("\t")))
            if int(row["env1"]) > 0:
                nights.add(row["scene"])
    tmp = tempfile.mkdtemp(prefix="fc-preview-")
    try:
        assets = os.path.join(REPO, "assets")
        root = os.path.join(tmp, "assets")
        os.makedirs(os.path.join(root, "scenes"))
        for entry in os.listdir(assets):
            if entry != "scenes":
                os.symlink(os.path.join(assets, entry), os.path.join(root, entry))
        built = os.path.join(os.path.dirname(a.exe), "assets")
        os.makedirs(a.out, exist_ok=True)
        shots = []
        for spec in names:
            name, _, where = spec.partition("@")
            at = tuple(float(v) for v in where.split(",")) if where else None
            with open(os.path.join(assets, "scenes", name + ".json"), encoding="utf-8") as f:
                scene = json.load(f)
            with open(os.path.join(root, "scenes", name + ".json"), "w", encoding="utf-8") as f:
                json.dump(preview_scene(scene, monsters["default"], night=name in nights, at=at), f)
            png = os.path.join(a.out if a.keep else tmp, name + ("_%d_%d" % at if at else "") + ".png")
            env = dict(os.environ, FC_ASSETS=root)
            if os.path.isdir(built):
                env["FC_BUILT_ASSETS"] = built
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", a.exe, "--scene", name, "--screenshot", png,
                   "--at-frame", str(a.frame)]
            r = subprocess.run(cmd, env=env, cwd=tmp, capture_output=True, text=True, timeout=120)
            if r.returncode != 0 or not os.path.exists(png):
                print("no shot of %s:\n%s%s" % (name, r.stdout[-2000:], r.stderr[-2000:]), file=sys.stderr)
                continue
            shots.append(png)
            print("shot " + png)
        if shots:
            sheet = os.path.join(a.out, "contact-sheet.png")
            contact_sheet(shots, sheet, cols=3, scale=2)
            print("sheet " + sheet)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
