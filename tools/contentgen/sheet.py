#!/usr/bin/env python3
"""Tiles cityN.png shots into one numbered contact sheet, then the boss cities'
arenaN.png shots (when there are any) framed in red.

    python3 tools/contentgen/sheet.py --shots DIR --out docs/content/cities-in-play.png [--cols 6] [--scale 4]

Each tile is a shot shrunk by `scale` (point sampling) with its city number in the
top-left corner, in city order, on a dark background. Missing shots leave a gap
and are named on stderr.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from preview import read_png, write_png  # noqa: E402

# 3x5 digits, one string of rows per digit ('#' lit).
DIGITS = {
    "0": ("###", "#.#", "#.#", "#.#", "###"), "1": (".#.", "##.", ".#.", ".#.", "###"),
    "2": ("###", "..#", "###", "#..", "###"), "3": ("###", "..#", "###", "..#", "###"),
    "4": ("#.#", "#.#", "###", "..#", "..#"), "5": ("###", "#..", "###", "..#", "###"),
    "6": ("###", "#..", "###", "#.#", "###"), "7": ("###", "..#", "..#", "..#", "..#"),
    "8": ("###", "#.#", "###", "#.#", "###"), "9": ("###", "#.#", "###", "..#", "###"),
}
BACK = b"\x18\x1c\x22"


def stamp(canvas, ox, oy, text, px=4):
    """Writes `text` in white digits of px-sized cells on a black box at (ox, oy)."""
    w, h = (len(text) * 4 + 1) * px, 7 * px
    for y in range(h):
        canvas[oy + y][ox * 3:(ox + w) * 3] = b"\x00\x00\x00" * w
    for k, ch in enumerate(text):
        for r, row in enumerate(DIGITS[ch]):
            for c, bit in enumerate(row):
                if bit != "#":
                    continue
                x0, y0 = ox + (1 + k * 4 + c) * px, oy + (1 + r) * px
                for y in range(y0, y0 + px):
                    canvas[y][x0 * 3:(x0 + px) * 3] = b"\xff\xff\xff" * px


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shots", required=True, help="folder of cityN.png")
    ap.add_argument("--out", required=True)
    ap.add_argument("--cols", type=int, default=6)
    ap.add_argument("--scale", type=int, default=4)
    ap.add_argument("--gap", type=int, default=6)
    a = ap.parse_args()
    found, arenas = {}, {}
    for name in os.listdir(a.shots):
        m = re.fullmatch(r"(city|arena)(\d+)\.png", name)
        if m:
            (found if m.group(1) == "city" else arenas)[int(m.group(2))] = os.path.join(a.shots, name)
    if not found:
        print("sheet: no cityN.png in %s" % a.shots, file=sys.stderr)
        return 1
    last = max(found)
    for n in range(1, last + 1):
        if n not in found:
            print("sheet: city %d has no shot; its tile stays empty" % n, file=sys.stderr)
    first = read_png(found[min(found)])
    tw, th = first[0] // a.scale, first[1] // a.scale
    # Tile k: the cities in order (city n at n - 1), then the arenas.
    tiles = [(n - 1, n, found[n], False) for n in range(1, last + 1) if n in found]
    tiles += [(last + i, n, arenas[n], True) for i, n in enumerate(sorted(arenas))]
    count = last + len(arenas)
    rows_n = (count + a.cols - 1) // a.cols
    W, H = a.cols * tw + (a.cols + 1) * a.gap, rows_n * th + (rows_n + 1) * a.gap
    canvas = [bytearray(BACK * W) for _ in range(H)]
    for k, n, path, framed in tiles:
        w, h, rows = first if path == found[min(found)] else read_png(path)
        if (w // a.scale, h // a.scale) != (tw, th):
            print("sheet: %s is %dx%d, not the size of the others; skipped" % (path, w, h), file=sys.stderr)
            continue
        ox, oy = a.gap + (k % a.cols) * (tw + a.gap), a.gap + (k // a.cols) * (th + a.gap)
        for y in range(th):
            src = rows[y * a.scale]
            canvas[oy + y][ox * 3:(ox + tw) * 3] = b"".join(
                bytes(src[x * a.scale * 3:x * a.scale * 3 + 3]) for x in range(tw))
        if framed:
            red, b = b"\xd0\x30\x28", 3
            for y in list(range(b)) + list(range(th - b, th)):
                canvas[oy + y][ox * 3:(ox + tw) * 3] = red * tw
            for y in range(th):
                canvas[oy + y][ox * 3:(ox + b) * 3] = red * b
                canvas[oy + y][(ox + tw - b) * 3:(ox + tw) * 3] = red * b
        stamp(canvas, ox + 4, oy + 4, str(n))
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    write_png(a.out, W, H, [bytes(r) for r in canvas])
    print("sheet: %s (%d cities, %d arenas, %dx%d)" % (a.out, len(found), len(arenas), W, H))
    return 0


if __name__ == "__main__":
    sys.exit(main())
