#!/usr/bin/env python3
"""Packs the browser build's data into packages fetched as the game needs them.

    tools/web_packs.py --source ROOT --built BUILT --site SITE --work DIR

  base        boot, tables, templates, UI sprites, the sounds (Ogg Vorbis), the
              Latin fonts (cut to the characters the game's texts use), and
              every scene but the cities: all the first playable hall needs
  chapterN    the city scenes of chapter N (table "city") and its background on
              the city map; fetched before the first of them loads or shows
  cjk         the CJK font cut to the Chinese and Japanese texts' characters;
              fetched when a text first needs it

Writes SITE/packs/NAME.data (the files back to back) and SITE/packs.json: each
package's file, size, gzipped size and file list ([path, offset, size]), which
package each scene is in, and the sizes of the site's own files, with the
download to the first playable hall. Sounds are converted with sox and fonts
cut with fontTools' subsetter, sprites cut to 256 colours with pngquant (Debian: sox,
python3-fonttools, pngquant) into DIR.
"""
import argparse
import glob
import gzip
import json
import os
import re
import shutil
import subprocess
import sys

LATIN_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
               "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]
# The game looks for its CJK font here first (src/platform/desktop/Canvas2D.cpp).
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
# Always kept in the Latin cut: printable ASCII, Latin-1, Latin Extended-A,
# basic Cyrillic, general punctuation, the euro sign.
LATIN_RANGES = "U+0020-007E,U+00A0-017F,U+0400-045F,U+2010-2027,U+20AC"
SITE_FILES = ["index.html", "feral-cities.js", "feral-cities.wasm", "sw.js", "manifest.webmanifest", "icon.png"]
# What the page fetches before the hall is playable (besides packs.json and base).
FIRST_PLAYABLE = ["index.html", "feral-cities.js", "feral-cities.wasm"]
OGG_QUALITY = "3"  # Vorbis quality (about 80 kbit/s mono): the synthesized sounds lose nothing audible


def fail(msg):
    sys.exit(f"web_packs: error: {msg}")


def newer(out, *inputs):
    return not os.path.exists(out) or any(os.path.getmtime(i) > os.path.getmtime(out) for i in inputs)


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"{' '.join(cmd)} failed: {r.stderr.strip()[-400:]}")


def is_cjk(ch):
    c = ord(ch)
    return (0x2E80 <= c <= 0x9FFF or 0xAC00 <= c <= 0xD7AF or 0xF900 <= c <= 0xFAFF or
            0xFE30 <= c <= 0xFE4F or 0xFF00 <= c <= 0xFFEF or 0x20000 <= c <= 0x2FA1F)


def texts_chars(root):
    """Every character of the game's texts: tables, scenes, templates, code."""
    chars = set()
    patterns = ["assets/data/*.txt", "assets/scenes/*.json", "assets/prefabs/**/*.json", "src/**/*.cpp", "src/**/*.h"]
    for pat in patterns:
        for f in glob.glob(os.path.join(root, pat), recursive=True):
            with open(f, encoding="utf-8") as fh:
                chars.update(fh.read())
    return {c for c in chars if c.isprintable() or c == " "}


def subset(font, out, text, extra_args):
    txt = out + ".chars"
    with open(txt, "w", encoding="utf-8") as fh:
        fh.write("".join(sorted(text)))
    run([sys.executable, "-m", "fontTools.subset", font, f"--text-file={txt}", f"--output-file={out}", "--layout-features=*",
         "--no-hinting", "--desubroutinize"] + extra_args)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--built", required=True)
    ap.add_argument("--site", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    src, built, site, work = (os.path.abspath(p) for p in (a.source, a.built, a.site, a.work))
    for tool, package in (("sox", "sox"), ("pngquant", "pngquant")):
        if not shutil.which(tool):
            fail(f"{tool} not found (Debian package {package}): run scripts/setup-web")
    os.makedirs(os.path.join(work, "sounds"), exist_ok=True)
    os.makedirs(os.path.join(work, "fonts"), exist_ok=True)
    os.makedirs(os.path.join(site, "packs"), exist_ok=True)

    # Chapters of the cities, from the city table (id, name, chapter, isboss, scene, ...).
    city_table = os.path.join(src, "assets", "data", "city.txt")
    with open(city_table, encoding="utf-8") as fh:
        rows = [line.rstrip("\n").split("\t") for line in fh][3:]
    chapter_of = {}
    for r in rows:
        if len(r) > 4 and r[0].strip():
            chapter_of[r[4]] = int(r[2])
    if not chapter_of:
        fail(f"{city_table}: no city rows")

    packs = {"base": [], "cjk": []}
    for ch in sorted(set(chapter_of.values())):
        packs[f"chapter{ch}"] = []

    # Source assets: tables, templates, scenes (no SVG or sound recipes: they are built).
    assets = os.path.join(src, "assets")
    for f in sorted(glob.glob(os.path.join(assets, "**", "*"), recursive=True)):
        rel = os.path.relpath(f, assets)
        if os.path.isdir(f) or f.endswith(".svg") or rel.startswith("sounds" + os.sep):
            continue
        name = os.path.splitext(os.path.basename(f))[0]
        pack = "base"
        if rel.startswith("scenes" + os.sep) and name in chapter_of:
            pack = f"chapter{chapter_of[name]}"
        packs[pack].append(("/assets/" + rel.replace(os.sep, "/"), f))

    # A chapter's background (image/city/N, shown on the city map) comes with its chapter;
    # the first chapter's is in the base package (the story shows it too).
    def sprite_pack(rel):
        m = re.fullmatch(r"image[/\\]city[/\\](\d+)\.png", rel)
        if m and int(m.group(1)) > 1 and f"chapter{m.group(1)}" in packs:
            return f"chapter{m.group(1)}"
        return "base"

    # Built sprites in 256 colours (pngquant; flat vector art loses nothing visible), sounds as Ogg Vorbis.
    png_bytes = small_bytes = 0
    for f in sorted(glob.glob(os.path.join(built, "image", "**", "*.png"), recursive=True)):
        rel = os.path.relpath(f, built)
        small = os.path.join(work, rel)
        if newer(small, f):
            os.makedirs(os.path.dirname(small), exist_ok=True)
            r = subprocess.run(["pngquant", "--force", "--skip-if-larger", "--speed", "3", "--output", small, f],
                               capture_output=True, text=True)
            if r.returncode not in (0, 98, 99):  # 98/99: no smaller or good enough cut: keep the original
                fail(f"pngquant {f} failed: {r.stderr.strip()[-300:]}")
            if r.returncode != 0 or not os.path.exists(small):
                shutil.copyfile(f, small)
        png_bytes += os.path.getsize(f)
        small_bytes += os.path.getsize(small)
        packs[sprite_pack(rel)].append(("/built/" + rel.replace(os.sep, "/"), small))
    wavs = sorted(glob.glob(os.path.join(built, "sounds", "*.wav")))
    if not wavs:
        fail(f"no sounds in {built}/sounds (build the fc_assets target)")
    wav_bytes = ogg_bytes = 0
    for w in wavs:
        name = os.path.splitext(os.path.basename(w))[0]
        ogg = os.path.join(work, "sounds", name + ".ogg")
        if newer(ogg, w):
            run(["sox", w, "-C", OGG_QUALITY, ogg])
        wav_bytes += os.path.getsize(w)
        ogg_bytes += os.path.getsize(ogg)
        packs["base"].append((f"/built/sounds/{name}.ogg", ogg))

    # Fonts cut to the texts' characters.
    chars = texts_chars(src)
    for font in LATIN_FONTS:
        out = os.path.join(work, "fonts", os.path.basename(font))
        subset(font, out, {c for c in chars if not is_cjk(c)}, [f"--unicodes={LATIN_RANGES}"])
        packs["base"].append((font, out))
    cjk_src = CJK_FONT
    if os.path.exists(cjk_src):
        out = os.path.join(work, "fonts", "cjk.ttf")
        subset(cjk_src, out, {c for c in chars if is_cjk(c)} | set("0123456789%/:. "), ["--font-number=0"])
        packs["cjk"].append((CJK_FONT, out))
    else:
        print(f"web_packs: warning: no CJK font at {cjk_src} (fonts-wqy-microhei): Chinese and Japanese stay blank")

    manifest = {"packs": {}, "scenes": {}, "site": {}}
    for name, files in packs.items():
        if not files:
            continue
        blob = bytearray()
        listing = []
        for path, f in files:
            with open(f, "rb") as fh:
                data = fh.read()
            listing.append([path, len(blob), len(data)])
            blob += data
        out = os.path.join(site, "packs", name + ".data")
        with open(out, "wb") as fh:
            fh.write(blob)
        manifest["packs"][name] = {
            "file": f"packs/{name}.data", "bytes": len(blob),
            "gzip": len(gzip.compress(bytes(blob), 6)), "files": listing,
            # A chapter's files are listed from the start (empty until they arrive).
            "listed": name.startswith("chapter"),
        }
        for path, _, _ in listing:
            if path.startswith("/assets/scenes/") and name != "base":
                manifest["scenes"][os.path.splitext(os.path.basename(path))[0]] = name
    for f in SITE_FILES:
        p = os.path.join(site, f)
        if os.path.exists(p):
            with open(p, "rb") as fh:
                data = fh.read()
            manifest["site"][f] = {"bytes": len(data), "gzip": len(gzip.compress(data, 6))}
    first = [manifest["site"][f] for f in FIRST_PLAYABLE if f in manifest["site"]] + [manifest["packs"]["base"]]
    manifest["firstPlayable"] = {"bytes": sum(x["bytes"] for x in first), "gzip": sum(x["gzip"] for x in first)}
    manifest["sounds"] = {"wavBytes": wav_bytes, "oggBytes": ogg_bytes}
    manifest["sprites"] = {"pngBytes": png_bytes, "packedBytes": small_bytes}
    with open(os.path.join(site, "packs.json"), "w") as fh:
        json.dump(manifest, fh, separators=(",", ":"))
    total = sum(p["gzip"] for p in manifest["packs"].values()) + sum(s["gzip"] for s in manifest["site"].values())
    print(f"web_packs: first playable {manifest['firstPlayable']['gzip'] / 1e6:.2f} MB gzipped "
          f"(base package {manifest['packs']['base']['gzip'] / 1e6:.2f} MB), all {total / 1e6:.2f} MB; "
          f"sounds {wav_bytes / 1e6:.1f} MB WAV -> {ogg_bytes / 1e6:.2f} MB Ogg; "
          f"sprites {png_bytes / 1e6:.2f} -> {small_bytes / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
