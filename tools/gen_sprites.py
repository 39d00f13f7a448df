#!/usr/bin/env python3
"""Writes every sprite of the game as SVG under assets/image/ and the sprite
list docs/sprites.md.

Usage: tools/gen_sprites.py [REPO_ROOT]

The output is checked in and deterministic (the only randomness is a seeded
generator per picture). The style: bold shapes with a dark outline, vertical
gradients, a glossy highlight, readable at small sizes. Each SVG's width and
height are its size in the 1280x720 reference UI; the build rasterizes it at
that size.
"""
import math
import os
import random
import sys

OUT = "#1b1830"  # outline colour of every shape

# Palette: (light, dark) pairs used for gradients.
GOLD = ("#ffe066", "#e8930c")
RED = ("#ff6b6b", "#b81d2c")
GREEN = ("#8cf06a", "#2a9235")
BLUE = ("#6cc4ff", "#1f58c4")
PURPLE = ("#d391ff", "#7429c2")
CYAN = ("#8ff7ff", "#1196b8")
ORANGE = ("#ffb45c", "#d4561a")
GREY = ("#d9d9e3", "#6d6d82")
DARK = ("#3a4266", "#171b2e")
BROWN = ("#d9a066", "#7a4a22")
WHITE = ("#ffffff", "#c9d3e6")

SPRITES = []  # (path, width, height, description)


def shade(hex_colour, k):
    """Lightens (k > 0) or darkens (k < 0) a #rrggbb colour by fraction k."""
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if k >= 0:
        r, g, b = (int(c + (255 - c) * k) for c in (r, g, b))
    else:
        r, g, b = (int(c * (1 + k)) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.n = 0

    def grad(self, pair, vertical=True, x1=0, y1=0, x2=0, y2=1):
        self.n += 1
        gid = f"g{self.n}"
        if not vertical:
            x1, y1, x2, y2 = 0, 0, 1, 0
        self.defs.append(
            f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{pair[0]}"/><stop offset="1" stop-color="{pair[1]}"/></linearGradient>')
        return f"url(#{gid})"

    def radial(self, inner, outer, cx=0.5, cy=0.5, r=0.5, inner_op=1, outer_op=1):
        self.n += 1
        gid = f"g{self.n}"
        self.defs.append(
            f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}">'
            f'<stop offset="0" stop-color="{inner}" stop-opacity="{inner_op}"/>'
            f'<stop offset="1" stop-color="{outer}" stop-opacity="{outer_op}"/></radialGradient>')
        return f"url(#{gid})"

    def add(self, s):
        self.body.append(s)

    def text(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">\n'
                + (f'<defs>{"".join(self.defs)}</defs>\n' if self.defs else "")
                + "\n".join(self.body) + "\n</svg>\n")


def f(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


# ---------------------------------------------------------------- primitives

def circle(s, cx, cy, r, fill, sw=3, stroke=OUT, extra=""):
    s.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{fill}" stroke="{stroke}" stroke-width="{f(sw)}" {extra}/>')


def rect(s, x, y, w, h, rx, fill, sw=3, stroke=OUT, extra=""):
    s.add(f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(rx)}" fill="{fill}" '
          f'stroke="{stroke}" stroke-width="{f(sw)}" {extra}/>')


def path(s, d, fill, sw=3, stroke=OUT, extra=""):
    s.add(f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{f(sw)}" '
          f'stroke-linejoin="round" stroke-linecap="round" {extra}/>')


def gloss_ellipse(s, cx, cy, rx, ry, op=0.35):
    s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" fill="#ffffff" opacity="{op}"/>')


def shadow_circle(s, cx, cy, r):
    s.add(f'<circle cx="{f(cx)}" cy="{f(cy + r * 0.08)}" r="{f(r)}" fill="#000000" opacity="0.3"/>')


def poly(points):
    return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in points) + " Z"


def star_points(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---------------------------------------------------------------- glyphs
# Each glyph draws into a 100x100 box placed by `g(s, name, x, y, size)`.

def glyph_cross(s, c):
    path(s, "M40,16 H60 V40 H84 V60 H60 V84 H40 V60 H16 V40 H40 Z", c, 5)


def glyph_plus(s, c):
    path(s, "M42,20 H58 V42 H80 V58 H58 V80 H42 V58 H20 V42 H42 Z", c, 5)


def glyph_minus(s, c):
    path(s, "M20,42 H80 V58 H20 Z", c, 5)


def glyph_close(s, c):
    path(s, "M26,16 L50,40 L74,16 L84,26 L60,50 L84,74 L74,84 L50,60 L26,84 L16,74 L40,50 L16,26 Z", c, 5)


def glyph_menu(s, c):
    for y in (22, 44, 66):
        rect(s, 18, y, 64, 13, 6, c, 5)


def glyph_heart(s, c):
    path(s, "M50,86 C20,64 10,48 12,34 C14,18 34,12 50,28 C66,12 86,18 88,34 C90,48 80,64 50,86 Z", c, 5)
    gloss_ellipse(s, 32, 32, 10, 6, 0.5)


def glyph_bolt(s, c):
    path(s, "M58,8 L22,56 H46 L38,92 L78,40 H54 Z", c, 5)


def glyph_bullet(s, c):
    path(s, "M38,92 V44 C38,24 50,10 50,10 C50,10 62,24 62,44 V92 Z", c, 5)
    rect(s, 34, 70, 32, 22, 3, shade(c, -0.3) if c.startswith("#") else "#b07a10", 4)


def glyph_potion(s, c):
    path(s, "M40,10 H60 V34 C76,40 84,52 84,64 C84,82 70,92 50,92 C30,92 16,82 16,64 C16,52 24,40 40,34 Z", "#e8f4ff", 5)
    path(s, "M22,62 C30,58 40,66 50,62 C60,58 70,66 78,62 C80,78 68,86 50,86 C32,86 20,78 22,62 Z", c, 0)
    rect(s, 36, 6, 28, 10, 4, "#a0673a", 4)
    gloss_ellipse(s, 34, 56, 6, 12, 0.6)


def glyph_coin(s, c):
    circle(s, 50, 50, 40, c, 5)
    circle(s, 50, 50, 30, "none", 3, shade(GOLD[1], -0.2), 'opacity="0.7"')
    path(s, "M60,34 C56,30 44,28 40,34 C36,42 48,46 52,48 C58,50 64,56 58,64 C54,70 42,68 38,64 M50,24 V76", "none", 7, "#9a5a05")
    gloss_ellipse(s, 38, 30, 14, 7, 0.55)


def glyph_diamond(s, c):
    path(s, poly([(26, 18), (74, 18), (92, 40), (50, 90), (8, 40)]), c, 5)
    path(s, "M8,40 H92 M26,18 L38,40 L50,90 L62,40 L74,18 M38,40 L50,18 L62,40", "none", 3, "#ffffff", 'opacity="0.7"')
    gloss_ellipse(s, 36, 28, 10, 5, 0.6)


def glyph_crosshair(s, c):
    circle(s, 50, 50, 30, "none", 14, OUT)
    circle(s, 50, 50, 30, "none", 8, c)
    for d in ("M50,4 V30", "M50,70 V96", "M4,50 H30", "M70,50 H96"):
        path(s, d, "none", 14, OUT)
        path(s, d, "none", 7, c)
    circle(s, 50, 50, 7, c, 4)


def glyph_roll(s, c):
    path(s, "M20,58 A32,32 0 1,1 56,82", "none", 18, OUT)
    path(s, "M20,58 A32,32 0 1,1 56,82", "none", 10, c)
    path(s, poly([(44, 70), (70, 84), (48, 98)]), c, 4)
    for i, (x, y) in enumerate(((10, 80), (4, 66), (14, 92))):
        path(s, f"M{x},{y} h-{8 - i * 2}", "none", 5, c)


def glyph_rapid(s, c):
    for i, x in enumerate((20, 42, 64)):
        path(s, f"M{x},88 V{48 - i * 6} C{x},{32 - i * 6} {x + 8},{22 - i * 6} {x + 8},{22 - i * 6} "
                f"C{x + 8},{22 - i * 6} {x + 16},{32 - i * 6} {x + 16},{48 - i * 6} V88 Z", c, 4)
        rect(s, x - 2, 74, 20, 14, 2, "#c4860f", 3)


def glyph_flask(s, c):
    path(s, "M38,10 H62 V36 L86,80 C90,88 84,94 76,94 H24 C16,94 10,88 14,80 L38,36 Z", "#eefbea", 5)
    path(s, "M28,62 H72 L82,82 C84,88 80,90 76,90 H24 C20,90 16,88 18,82 Z", c, 0)
    circle(s, 44, 74, 5, "#ffffff", 0, extra='opacity="0.7"')
    circle(s, 58, 80, 3, "#ffffff", 0, extra='opacity="0.7"')
    rect(s, 34, 6, 32, 10, 4, "#8a5a2b", 4)


def glyph_snowflake(s, c):
    for a in range(0, 180, 60):
        t = f'transform="rotate({a} 50 50)"'
        path(s, "M50,8 V92 M50,22 L38,12 M50,22 L62,12 M50,78 L38,88 M50,78 L62,88", "none", 13, OUT, t)
        path(s, "M50,8 V92 M50,22 L38,12 M50,22 L62,12 M50,78 L38,88 M50,78 L62,88", "none", 6, c, t)
    circle(s, 50, 50, 9, c, 4)


def glyph_bomb(s, c):
    circle(s, 46, 58, 32, c, 5)
    rect(s, 54, 18, 18, 16, 3, "#6b6f86", 4, extra='transform="rotate(40 63 26)"')
    path(s, "M68,18 C74,8 84,10 86,4", "none", 5, "#8a5a2b")
    path(s, poly(star_points(88, 6, 12, 5, 6)), "#ffd23f", 3)
    gloss_ellipse(s, 34, 44, 10, 7, 0.5)


def glyph_shield(s, c):
    path(s, "M50,6 L88,20 V48 C88,70 72,86 50,96 C28,86 12,70 12,48 V20 Z", c, 5)
    path(s, "M50,18 L76,28 V48 C76,64 66,76 50,84 Z", "#ffffff", 0, extra='opacity="0.3"')
    path(s, poly(star_points(50, 48, 16, 7)), "#ffffff", 3)


def glyph_paw(s, c):
    path(s, "M50,52 C66,52 80,66 80,78 C80,90 66,90 50,86 C34,90 20,90 20,78 C20,66 34,52 50,52 Z", c, 5)
    for x, y, r in ((22, 44, 10), (40, 26, 11), (60, 26, 11), (78, 44, 10)):
        circle(s, x, y, r, c, 5)


def glyph_sword(s, c):
    path(s, "M76,8 L92,8 L92,24 L44,72 L28,56 Z", c, 5)
    path(s, "M22,50 L50,78 L42,86 L14,58 Z", "#8a5a2b", 5)
    path(s, "M26,74 L12,88 L18,94 L32,80", "#8a5a2b", 5)


def glyph_skull(s, c):
    path(s, "M50,8 C76,8 90,26 90,46 C90,60 82,68 74,72 V86 H26 V72 C18,68 10,60 10,46 C10,26 24,8 50,8 Z", c, 5)
    circle(s, 34, 46, 11, OUT, 0)
    circle(s, 66, 46, 11, OUT, 0)
    path(s, poly([(50, 58), (44, 68), (56, 68)]), OUT, 0)
    for x in (38, 50, 62):
        path(s, f"M{x},76 V86", "none", 4, OUT)


def glyph_door(s, c):
    rect(s, 18, 10, 48, 82, 4, "#8a5a2b", 5)
    rect(s, 24, 16, 36, 70, 2, "#c48a4a", 3)
    circle(s, 52, 52, 4, "#ffd23f", 2)
    path(s, "M58,50 H84 M72,36 L88,50 L72,64", "none", 16, OUT)
    path(s, "M58,50 H84 M72,36 L88,50 L72,64", "none", 8, c)


def glyph_talk(s, c):
    path(s, "M14,20 C14,12 20,8 28,8 H72 C80,8 86,12 86,20 V56 C86,64 80,68 72,68 H44 L24,88 L28,68 C20,68 14,64 14,56 Z", c, 5)
    for x in (34, 50, 66):
        circle(s, x, 38, 6, OUT, 0)


def glyph_video(s, c):
    rect(s, 8, 18, 84, 62, 10, c, 5)
    path(s, poly([(40, 32), (66, 49), (40, 66)]), "#ffffff", 4)
    rect(s, 34, 80, 32, 10, 3, c, 4)


def glyph_arrow_up(s, c):
    path(s, "M50,10 L88,52 H64 V90 H36 V52 H12 Z", c, 5)


def glyph_arrow_down(s, c):
    path(s, "M50,90 L88,48 H64 V10 H36 V48 H12 Z", c, 5)


def glyph_check(s, c):
    path(s, "M10,52 L24,38 L42,56 L78,16 L92,30 L42,86 Z", c, 5)


def glyph_lock(s, c):
    path(s, "M28,44 V30 C28,14 38,6 50,6 C62,6 72,14 72,30 V44", "none", 16, OUT)
    path(s, "M28,44 V30 C28,14 38,6 50,6 C62,6 72,14 72,30 V44", "none", 8, "#c9c9d6")
    rect(s, 16, 42, 68, 52, 8, c, 5)
    circle(s, 50, 62, 7, OUT, 0)
    rect(s, 46, 62, 8, 18, 3, OUT, 0)


def glyph_unlock(s, c):
    path(s, "M28,44 V30 C28,14 38,6 50,6 C62,6 72,14 72,24", "none", 16, OUT, 'transform="translate(-18 0)"')
    path(s, "M28,44 V30 C28,14 38,6 50,6 C62,6 72,14 72,24", "none", 8, "#c9c9d6", 'transform="translate(-18 0)"')
    rect(s, 24, 42, 68, 52, 8, c, 5)
    circle(s, 58, 62, 7, OUT, 0)
    rect(s, 54, 62, 8, 18, 3, OUT, 0)


def glyph_speaker(s, c):
    path(s, "M12,36 H32 L56,14 V86 L32,64 H12 Z", c, 5)
    path(s, "M66,34 C74,42 74,58 66,66 M76,24 C90,38 90,62 76,76", "none", 7, c)


def glyph_note(s, c):
    path(s, "M36,74 V20 L84,10 V64", "none", 14, OUT)
    path(s, "M36,74 V20 L84,10 V64", "none", 7, c)
    s.add(f'<ellipse cx="26" cy="76" rx="14" ry="11" fill="{c}" stroke="{OUT}" stroke-width="5"/>')
    s.add(f'<ellipse cx="74" cy="66" rx="14" ry="11" fill="{c}" stroke="{OUT}" stroke-width="5"/>')


def glyph_globe(s, c):
    circle(s, 50, 50, 40, c, 5)
    path(s, "M10,50 H90 M50,10 C30,30 30,70 50,90 C70,70 70,30 50,10 M18,28 H82 M18,72 H82", "none", 4, OUT)


def glyph_power(s, c):
    path(s, "M30,26 A32,32 0 1,0 70,26", "none", 16, OUT)
    path(s, "M30,26 A32,32 0 1,0 70,26", "none", 8, c)
    path(s, "M50,8 V50", "none", 16, OUT)
    path(s, "M50,8 V50", "none", 8, c)


def glyph_star(s, c):
    path(s, poly(star_points(50, 54, 44, 20)), c, 5)
    gloss_ellipse(s, 42, 40, 10, 6, 0.5)


def glyph_boot(s, c):
    path(s, "M30,10 H58 V56 L84,66 C92,70 92,86 84,88 H24 C18,88 16,84 16,78 V60 L30,54 Z", c, 5)
    path(s, "M16,78 H90", "none", 5, OUT)
    for y in (62, 72, 82):
        path(s, f"M{6},{y - 30} h12", "none", 5, "#ffffff")


def glyph_regen(s, c):
    glyph_heart(s, c)
    path(s, "M44,38 H56 V48 H66 V60 H56 V70 H44 V60 H34 V48 H44 Z", "#ffffff", 3)


def glyph_battery(s, c):
    rect(s, 14, 24, 66, 52, 8, "#2c3350", 5)
    rect(s, 80, 38, 10, 24, 3, "#2c3350", 4)
    for i in range(3):
        rect(s, 21 + i * 19, 31, 15, 38, 3, c, 2)


def glyph_recharge(s, c):
    path(s, "M20,50 A30,30 0 0,1 76,36", "none", 14, OUT)
    path(s, "M20,50 A30,30 0 0,1 76,36", "none", 7, c)
    path(s, "M80,50 A30,30 0 0,1 24,64", "none", 14, OUT)
    path(s, "M80,50 A30,30 0 0,1 24,64", "none", 7, c)
    path(s, poly([(68, 22), (90, 36), (68, 48)]), c, 4)
    path(s, poly([(32, 52), (10, 64), (32, 78)]), c, 4)
    glyph_small_bolt(s)


def glyph_small_bolt(s):
    path(s, "M54,30 L40,52 H50 L46,70 L62,46 H52 Z", "#ffe066", 3)


def glyph_burst(s, c):
    path(s, poly(star_points(50, 50, 46, 22, 8, -90)), c, 5)
    path(s, poly(star_points(50, 50, 24, 12, 8, -67)), "#ffffff", 3)


def glyph_claw(s, c):
    for i in range(3):
        x = 24 + i * 20
        path(s, f"M{x},90 C{x - 6},60 {x + 4},30 {x + 22},8 C{x + 14},34 {x + 10},60 {x + 14},90 Z", c, 4)


GLYPHS = {k[6:]: v for k, v in globals().items() if k.startswith("glyph_") and k != "glyph_small_bolt"}


def g(s, name, x, y, size, colour):
    s.add(f'<g transform="translate({f(x)} {f(y)}) scale({size / 100:.4f})">')
    GLYPHS[name](s, colour)
    s.add("</g>")


# ---------------------------------------------------------------- widgets

def reg(path_, w, h, desc):
    SPRITES.append((path_, w, h, desc))
    return Svg(w, h)


def round_button(path_, size, pair, glyph, gcolour, desc, pressed=False):
    s = reg(path_, size, size, desc)
    c = size / 2
    r = size / 2 - 4
    if not pressed:
        shadow_circle(s, c, c + 2, r)
    circle(s, c, c + (2 if pressed else 0), r, s.grad((shade(pair[0], -0.15), shade(pair[1], -0.2)) if pressed else pair), max(3, size / 22))
    circle(s, c, c + (2 if pressed else 0), r * 0.82, "none", max(2, size / 40), "#ffffff", 'opacity="0.35"')
    if not pressed:
        gloss_ellipse(s, c, c - r * 0.5, r * 0.62, r * 0.28, 0.35)
    gs = size * 0.54
    g(s, glyph, c - gs / 2, c - gs / 2 + (2 if pressed else 0), gs, gcolour)
    return s


def icon(path_, size, glyph, colour, desc):
    s = reg(path_, size, size, desc)
    g(s, glyph, size * 0.04, size * 0.04, size * 0.92, colour)
    return s


def button_rect(path_, w, h, pair, desc, pressed=False):
    s = reg(path_, w, h, desc)
    dy = 4 if pressed else 0
    if not pressed:
        rect(s, 4, 8, w - 8, h - 10, h * 0.3, shade(pair[1], -0.45), 0)
    rect(s, 4, 3 + dy, w - 8, h - 12, h * 0.3,
         s.grad((shade(pair[0], -0.12), shade(pair[1], -0.15)) if pressed else pair), 4)
    rect(s, 12, 8 + dy, w - 24, (h - 12) * 0.36, h * 0.18, "#ffffff", 0, extra='opacity="0.3"')
    return s


def frame_panel(path_, w, h, desc, pair=DARK, border=GOLD, r=22):
    s = reg(path_, w, h, desc)
    rect(s, 6, 10, w - 12, h - 14, r, "#000000", 0, extra='opacity="0.35"')
    rect(s, 4, 4, w - 8, h - 12, r, s.grad(border), 4)
    rect(s, 14, 14, w - 28, h - 32, r * 0.7, s.grad(pair), 3)
    rect(s, 22, 20, w - 44, 10, 5, "#ffffff", 0, extra='opacity="0.12"')
    for x, y in ((14, 14), (w - 14, 14), (14, h - 18), (w - 14, h - 18)):
        circle(s, x, y, 7, s.grad(GOLD), 3)
    return s


def bar_fill(path_, w, h, pair, desc):
    s = reg(path_, w, h, desc)
    rect(s, 0, 0, w, h, h / 2, s.grad(pair), 0)
    rect(s, h / 3, 2, w - h * 2 / 3, h * 0.32, h * 0.16, "#ffffff", 0, extra='opacity="0.45"')
    for x in range(int(h), w, int(h * 1.4)):
        path(s, f"M{x},{h} L{x + h * 0.6},0", "none", h * 0.25, "#ffffff", 'opacity="0.12"')
    return s


def save(s, root, path_):
    full = os.path.join(root, "assets", path_ + ".svg")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as fh:
        fh.write(s.text())


# ---------------------------------------------------------------- content

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def model_colours(template):
    """The first colour of each named part of a creature template (assets/prefabs/<template>.json)."""
    import json
    with open(os.path.join(REPO, "assets", "prefabs", template + ".json"), encoding="utf-8") as fh:
        data = json.load(fh)
    cols = {}

    def walk(n):
        for c in n.get("components", []):
            if "color" in c and n.get("name") not in cols:
                cols[n["name"]] = c["color"]
        for ch in n.get("children", []):
            walk(ch)
    for n in data.get("nodes", [data]) if isinstance(data, dict) else data:
        walk(n)
    return cols


def pet_kind(i):
    """Icon of pet template i, drawn from the model: its shape from the parts it has, its colours
    from theirs. (name, fur pair, muzzle, ears, extra, eye colour, mark colour)."""
    c = model_colours(f"Pet/{i}")
    body = c["body"]
    fur = (shade(body, 0.18), shade(body, -0.3))
    eye = c.get("eyeL", "#2a1a10")
    if "seg1" in c:    # a snake; the hooded one is a cobra
        return ("cobra" if "hood" in c else "snake", fur, c.get("throat", shade(body, 0.4)),
                "hood" if "hood" in c else "none", "band", eye, c.get("band", OUT))
    if "jaw" in c:     # a reptile on two legs
        extra = "plates" if "plate1" in c else "crest"
        return ("tyrant" if extra == "plates" else "raptor", fur, c.get("belly", shade(body, 0.4)), "none", extra, eye,
                c.get("plate1", c.get("crest", OUT)))
    muzzle = c.get("belly", shade(body, 0.4))
    if "spot1" in c:
        return ("leopard", fur, muzzle, "round", "spots", eye, c["spot1"])
    if "stripe1" in c:
        return ("white tiger" if sum(int(body[k:k + 2], 16) for k in (1, 3, 5)) > 600 else "tiger", fur, muzzle,
                "round", "stripes", eye, c["stripe1"])
    return ("wolf", fur, muzzle, "pointy", None, eye, OUT)


PET_KINDS = [pet_kind(i) for i in range(1, 11)]


def pet_head(s, kind, cx, cy, r):
    name, fur, muzzle, ears, extra, eye, mark = kind
    fill = s.grad(fur)
    if ears == "hood":
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy + r * 0.1)}" rx="{f(r * 1.35)}" ry="{f(r * 1.1)}" fill="{shade(fur[1], 0.1)}" '
              f'stroke="{OUT}" stroke-width="4"/>')
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy + r * 0.25)}" rx="{f(r * 0.95)}" ry="{f(r * 0.8)}" fill="{muzzle}" '
              f'stroke="{OUT}" stroke-width="3"/>')
    if ears == "pointy":
        for sx in (-1, 1):
            path(s, poly([(cx + sx * r * 0.85, cy - r * 0.2), (cx + sx * r * 0.75, cy - r * 1.25), (cx + sx * r * 0.2, cy - r * 0.75)]), fill, 4)
    elif ears == "round":
        for sx in (-1, 1):
            circle(s, cx + sx * r * 0.7, cy - r * 0.7, r * 0.32, fill, 4)
            circle(s, cx + sx * r * 0.7, cy - r * 0.7, r * 0.15, "#f3a0a8", 0)
    if extra in ("crest", "plates"):
        for i in range(3):
            x = cx - r * 0.3 + i * r * 0.3
            path(s, poly([(x - r * 0.14, cy - r * 0.85), (x, cy - r * 1.25), (x + r * 0.14, cy - r * 0.85)]), mark, 3)
    if name in ("raptor", "tyrant"):
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(r * 0.85)}" ry="{f(r)}" fill="{fill}" stroke="{OUT}" stroke-width="4"/>')
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy + r * 0.45)}" rx="{f(r * 0.6)}" ry="{f(r * 0.45)}" fill="{muzzle}" stroke="{OUT}" stroke-width="3"/>')
        for k in range(-2, 3):   # teeth along the jaw line
            x = cx + k * r * 0.2
            path(s, poly([(x - r * 0.07, cy + r * 0.42), (x + r * 0.07, cy + r * 0.42), (x, cy + r * 0.58)]), "#ffffff", 2)
        for sx in (-1, 1):
            circle(s, cx + sx * r * 0.18, cy + r * 0.22, r * 0.06, OUT, 0)
    elif name in ("cobra", "snake"):
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(r * 0.75)}" ry="{f(r * 0.9)}" fill="{fill}" stroke="{OUT}" stroke-width="4"/>')
        path(s, f"M{f(cx)},{f(cy + r * 0.85)} V{f(cy + r * 1.25)} M{f(cx)},{f(cy + r * 1.25)} L{f(cx - r * 0.14)},{f(cy + r * 1.42)} "
                f"M{f(cx)},{f(cy + r * 1.25)} L{f(cx + r * 0.14)},{f(cy + r * 1.42)}", "none", 4, "#e23a4a")
        for k in (-1, 1):  # the markings across the head
            path(s, f"M{f(cx - r * 0.55)},{f(cy + k * r * 0.45 + r * 0.1)} Q{f(cx)},{f(cy + k * r * 0.45 + r * 0.25)} "
                    f"{f(cx + r * 0.55)},{f(cy + k * r * 0.45 + r * 0.1)}", "none", r * 0.12, mark)
    else:
        circle(s, cx, cy, r, fill, 4)
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy + r * 0.42)}" rx="{f(r * 0.55)}" ry="{f(r * 0.4)}" fill="{muzzle}" stroke="{OUT}" stroke-width="3"/>')
        path(s, poly([(cx - r * 0.16, cy + r * 0.22), (cx + r * 0.16, cy + r * 0.22), (cx, cy + r * 0.38)]), OUT, 2)
        path(s, f"M{f(cx)},{f(cy + r * 0.38)} V{f(cy + r * 0.55)} M{f(cx - r * 0.2)},{f(cy + r * 0.6)} "
                f"Q{f(cx)},{f(cy + r * 0.7)} {f(cx + r * 0.2)},{f(cy + r * 0.6)}", "none", 3)
    if extra == "stripes":
        for sx in (-1, 1):
            for i in range(3):
                y = cy - r * 0.5 + i * r * 0.28
                path(s, f"M{f(cx + sx * r * 0.98)},{f(y)} L{f(cx + sx * r * 0.62)},{f(y + r * 0.08)}", "none", r * 0.09, mark)
        path(s, f"M{f(cx)},{f(cy - r * 0.98)} V{f(cy - r * 0.65)} M{f(cx - r * 0.18)},{f(cy - r * 0.9)} V{f(cy - r * 0.7)} "
                f"M{f(cx + r * 0.18)},{f(cy - r * 0.9)} V{f(cy - r * 0.7)}", "none", r * 0.08, mark)
    if extra == "spots":
        for dx, dy, rr in ((-0.62, -0.35, 0.1), (0.6, -0.4, 0.09), (-0.35, -0.72, 0.08), (0.3, -0.75, 0.1), (0.72, 0.05, 0.08),
                           (-0.75, 0.08, 0.09)):
            circle(s, cx + dx * r, cy + dy * r, rr * r, mark, 0)
    # Eyes: white with the model's iris colour and a spark, fierce brows.
    for sx in (-1, 1):
        ex, ey = cx + sx * r * 0.38, cy - r * 0.12
        s.add(f'<ellipse cx="{f(ex)}" cy="{f(ey)}" rx="{f(r * 0.17)}" ry="{f(r * 0.2)}" fill="#fffbe0" stroke="{OUT}" stroke-width="3"/>')
        circle(s, ex + sx * r * 0.03, ey + r * 0.03, r * 0.1, eye, 0)
        circle(s, ex + sx * r * 0.03, ey + r * 0.03, r * 0.05, OUT, 0)
        circle(s, ex - r * 0.02, ey - r * 0.05, r * 0.04, "#ffffff", 0)
        path(s, f"M{f(ex - sx * r * 0.22)},{f(ey - r * 0.34)} L{f(ex + sx * r * 0.2)},{f(ey - r * 0.22)}", "none", r * 0.08, OUT)
    gloss_ellipse(s, cx - r * 0.35, cy - r * 0.6, r * 0.3, r * 0.14, 0.3)


GUN_KINDS = [
    # name, body pair, accent colour, parts
    ("pistol", GREY, "#2c3350", dict(body=(18, 36, 46, 18), barrel=(64, 38, 14, 10), grip=True)),
    ("submachine gun", DARK, "#6cc4ff", dict(body=(14, 36, 56, 18), barrel=(70, 40, 18, 8), grip=True, mag=True)),
    ("shotgun", BROWN, "#3a4266", dict(body=(26, 38, 34, 16), barrel=(60, 38, 34, 10), stock=True, pump=True)),
    ("assault rifle", ("#8a9a6a", "#3e4a2a"), "#2c3350", dict(body=(22, 36, 46, 18), barrel=(68, 40, 26, 8), stock=True, mag=True, scope=False)),
    ("gatling gun", ("#c9c9d6", "#4a4a5e"), "#ffb45c", dict(body=(10, 30, 40, 30), barrel=(50, 34, 44, 22), gatling=True)),
    ("rocket launcher", ("#8fe06a", "#2d6e2a"), "#ff6b6b", dict(tube=True)),
    ("laser rifle", ("#d391ff", "#5a2a9a"), "#8ff7ff", dict(body=(20, 34, 52, 20), barrel=(72, 38, 22, 12), stock=True, glow=True)),
    ("sniper rifle", ("#6d6d82", "#24243a"), "#ffe066", dict(body=(24, 38, 40, 14), barrel=(64, 41, 32, 6), stock=True, scope=True)),
    ("plasma cannon", ("#6cc4ff", "#1a3a8a"), "#8cf06a", dict(body=(14, 30, 52, 28), barrel=(66, 34, 26, 20), glow=True, grip=True)),
    ("golden minigun", GOLD, "#ff6b6b", dict(body=(10, 30, 40, 30), barrel=(50, 34, 44, 22), gatling=True)),
]


def gun_icon(s, kind, ox, oy, scale):
    name, pair, accent, p = kind
    s.add(f'<g transform="translate({f(ox)} {f(oy)}) scale({scale:.4f})">')
    fill = s.grad(pair)
    if p.get("tube"):
        rect(s, 8, 34, 80, 20, 8, fill, 4)
        path(s, poly([(88, 30), (96, 30), (96, 58), (88, 58)]), shade(pair[1], -0.3), 4)
        path(s, poly([(-2, 36), (8, 38), (8, 50), (-2, 52)]), shade(pair[1], -0.3), 4)
        rect(s, 38, 54, 10, 16, 3, "#3a4266", 4)
        rect(s, 30, 26, 18, 8, 3, "#3a4266", 3)
        circle(s, 96, 44, 6, accent, 3)
    else:
        if p.get("stock"):
            path(s, poly([(p["body"][0] + 2, p["body"][1] + 2), (0, p["body"][1] + 6), (0, p["body"][1] + 22), (p["body"][0] + 4, p["body"][1] + p["body"][3])]), shade(pair[1], -0.25), 4)
        bx, by, bw, bh = p["barrel"]
        if p.get("gatling"):
            for i in range(3):
                rect(s, bx, by + i * bh / 3, bw, bh / 3, 2, s.grad(GREY), 3)
            rect(s, bx + bw - 8, by - 3, 8, bh + 6, 2, accent, 3)
            rect(s, bx + 10, by - 3, 6, bh + 6, 2, accent, 3)
        else:
            rect(s, bx, by, bw, bh, 2, shade(pair[1], -0.3), 4)
        x, y, w, h = p["body"]
        if p.get("grip"):
            path(s, poly([(x + w * 0.2, y + h - 2), (x + w * 0.45, y + h - 2), (x + w * 0.38, y + h + 22), (x + w * 0.12, y + h + 22)]), shade(pair[1], -0.35), 4)
        if p.get("mag"):
            rect(s, x + w * 0.55, y + h - 2, 10, 22, 2, shade(pair[1], -0.35), 4, extra=f'transform="rotate(8 {f(x + w * 0.6)} {f(y + h)})"')
        if p.get("pump"):
            rect(s, bx + 4, by + bh, 20, 8, 3, "#7a4a22", 3)
        rect(s, x, y, w, h, 5, fill, 4)
        rect(s, x + 4, y + 3, w - 8, h * 0.3, 3, "#ffffff", 0, extra='opacity="0.35"')
        rect(s, x + w * 0.3, y + h * 0.5, w * 0.45, h * 0.22, 2, accent, 2)
        if p.get("scope"):
            rect(s, x + 6, y - 12, 34, 10, 4, "#2c3350", 3)
            circle(s, x + 40, y - 7, 6, accent, 3)
        if p.get("glow"):
            circle(s, bx + bw, by + bh / 2, bh * 0.6, accent, 3, extra='opacity="0.85"')
    s.add("</g>")


HERO = model_colours("Hero/1")  # the player's head is drawn from the hero's model

SPEAKERS = [
    # id, role, skin, hair colour, plate pair, look
    (0, "the player (hero)", HERO["head"], HERO["hair"], BLUE, "headband"),
    (1, "the doctor", "#f6d3b0", "#d9d9e3", CYAN, "doctor"),
    (2, "the trader", "#c98e5a", "#2a1a10", GOLD, "turban"),
    (3, "the thief", "#e8b88a", "#1b1830", PURPLE, "hood"),
    (4, "the guard", "#d9a06a", "#4a3020", BLUE, "helmet"),
    (5, "the assistant", "#ffe0c4", "#c9541a", RED, "ponytail"),
    (6, "the arena keeper", "#b07248", "#1b1830", ORANGE, "bald"),
    (7, "the hunter", "#d9a066", "#6b3e1a", BROWN, "hat"),
    (8, "the gentleman", "#f6d3b0", "#5a5a6e", DARK, "tophat"),
    (9, "the ghost", "#cfefff", "#9fd8ff", ("#6c8ab0", "#1a2a4a"), "ghost"),
]


def speaker_head(s, spk):
    sid, role, skin, hair, plate, look = spk
    W = s.w
    rect(s, 4, 4, W - 8, W - 8, 22, s.grad(plate), 4)
    rect(s, 12, 10, W - 24, 24, 12, "#ffffff", 0, extra='opacity="0.2"')
    cx, cy, r = W / 2, W * 0.5, W * 0.25
    ghost = look == "ghost"
    op = 'opacity="0.85"' if ghost else ""
    # Shoulders and clothing.
    cloth = {"doctor": "#ffffff", "headband": HERO["body"], "turban": "#7a2fc2", "hood": "#2c2240", "helmet": "#3a5aa0",
             "ponytail": "#2c3350", "bald": "#7a2a1a", "hat": "#6b4a2a", "tophat": "#1b1830", "ghost": "#bfe8ff"}[look]
    path(s, f"M{f(cx - W * 0.38)},{f(W - 6)} C{f(cx - W * 0.36)},{f(cy + r * 1.1)} {f(cx - r * 0.6)},{f(cy + r * 0.95)} {f(cx)},{f(cy + r * 0.95)} "
            f"C{f(cx + r * 0.6)},{f(cy + r * 0.95)} {f(cx + W * 0.36)},{f(cy + r * 1.1)} {f(cx + W * 0.38)},{f(W - 6)} Z", cloth, 4, extra=op)
    if look == "doctor":
        path(s, f"M{f(cx - 8)},{f(cy + r)} L{f(cx)},{f(W - 8)} L{f(cx + 8)},{f(cy + r)}", "#6cc4ff", 3)
    if look == "hood":
        circle(s, cx, cy - r * 0.1, r * 1.32, "#2c2240", 4)
    if look == "ponytail":
        s.add(f'<ellipse cx="{f(cx + r * 1.05)}" cy="{f(cy + r * 0.2)}" rx="{f(r * 0.3)}" ry="{f(r * 0.7)}" fill="{hair}" stroke="{OUT}" stroke-width="4"/>')
    # Face.
    circle(s, cx, cy, r, s.grad((shade(skin, 0.15), shade(skin, -0.15))), 4, extra=op)
    for sx in (-1, 1):
        circle(s, cx + sx * r, cy + r * 0.05, r * 0.16, skin, 3, extra=op)
    # Hair and headwear.
    if look in ("headband", "ponytail", "hat", "tophat", "doctor", "guard"):
        path(s, f"M{f(cx - r)},{f(cy - r * 0.05)} C{f(cx - r)},{f(cy - r * 1.2)} {f(cx + r)},{f(cy - r * 1.2)} {f(cx + r)},{f(cy - r * 0.05)} "
                f"C{f(cx + r * 0.6)},{f(cy - r * 0.55)} {f(cx - r * 0.6)},{f(cy - r * 0.55)} {f(cx - r)},{f(cy - r * 0.05)} Z", hair, 4)
    if look == "headband":  # short hair under a band tied at the side, as the model wears it
        path(s, f"M{f(cx - r * 1.02)},{f(cy - r * 0.3)} C{f(cx - r * 0.9)},{f(cy - r * 0.62)} {f(cx + r * 0.9)},{f(cy - r * 0.62)} "
                f"{f(cx + r * 1.02)},{f(cy - r * 0.3)} L{f(cx + r * 0.98)},{f(cy - r * 0.52)} C{f(cx + r * 0.85)},{f(cy - r * 0.85)} "
                f"{f(cx - r * 0.85)},{f(cy - r * 0.85)} {f(cx - r * 0.98)},{f(cy - r * 0.52)} Z", HERO["headband"], 3)
        path(s, f"M{f(cx + r * 0.95)},{f(cy - r * 0.45)} L{f(cx + r * 1.4)},{f(cy - r * 0.2)} L{f(cx + r * 1.3)},{f(cy - r * 0.6)} Z",
             HERO["headband"], 3)
    elif look == "doctor":
        circle(s, cx, cy - r * 0.75, r * 0.25, "#e0e6f0", 3)
        circle(s, cx, cy - r * 0.75, r * 0.1, "#6cc4ff", 2)
    elif look == "turban":
        path(s, f"M{f(cx - r * 1.1)},{f(cy - r * 0.2)} C{f(cx - r * 1.2)},{f(cy - r * 1.5)} {f(cx + r * 1.2)},{f(cy - r * 1.5)} {f(cx + r * 1.1)},{f(cy - r * 0.2)} Z", s.grad(("#f2e6c0", "#c9a052")), 4)
        circle(s, cx, cy - r * 0.6, r * 0.14, "#ff6b6b", 3)
        path(s, f"M{f(cx - r * 0.7)},{f(cy + r * 0.55)} Q{f(cx)},{f(cy + r * 1.35)} {f(cx + r * 0.7)},{f(cy + r * 0.55)} Q{f(cx)},{f(cy + r * 0.8)} {f(cx - r * 0.7)},{f(cy + r * 0.55)} Z", hair, 3)
    elif look == "hood":
        rect(s, cx - r * 0.95, cy - r * 0.3, r * 1.9, r * 0.42, r * 0.2, "#1b1830", 3)
    elif look == "helmet":
        path(s, f"M{f(cx - r * 1.1)},{f(cy - r * 0.1)} C{f(cx - r * 1.1)},{f(cy - r * 1.45)} {f(cx + r * 1.1)},{f(cy - r * 1.45)} {f(cx + r * 1.1)},{f(cy - r * 0.1)} Z", s.grad(("#d9d9e3", "#6d6d82")), 4)
        rect(s, cx - r * 0.12, cy - r * 1.3, r * 0.24, r * 0.9, 3, "#ff6b6b", 3)
    elif look == "bald":
        gloss_ellipse(s, cx - r * 0.3, cy - r * 0.7, r * 0.3, r * 0.14, 0.5)
        path(s, f"M{f(cx + r * 0.2)},{f(cy - r * 0.55)} L{f(cx + r * 0.55)},{f(cy + r * 0.1)}", "none", 4, "#7a2a1a")
    elif look == "hat":
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy - r * 0.55)}" rx="{f(r * 1.6)}" ry="{f(r * 0.28)}" fill="#8a5a2b" stroke="{OUT}" stroke-width="4"/>')
        path(s, f"M{f(cx - r * 0.75)},{f(cy - r * 0.6)} C{f(cx - r * 0.7)},{f(cy - r * 1.5)} {f(cx + r * 0.7)},{f(cy - r * 1.5)} {f(cx + r * 0.75)},{f(cy - r * 0.6)} Z", "#a0673a", 4)
        path(s, f"M{f(cx - r * 0.8)},{f(cy + r * 0.35)} Q{f(cx)},{f(cy + r * 1.4)} {f(cx + r * 0.8)},{f(cy + r * 0.35)} Q{f(cx)},{f(cy + r * 0.7)} {f(cx - r * 0.8)},{f(cy + r * 0.35)} Z", hair, 3)
    elif look == "tophat":
        rect(s, cx - r * 0.7, cy - r * 1.75, r * 1.4, r * 1.15, 4, "#1b1830", 4)
        rect(s, cx - r * 0.7, cy - r * 0.95, r * 1.4, r * 0.22, 2, "#c21f2f", 2)
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy - r * 0.62)}" rx="{f(r * 1.15)}" ry="{f(r * 0.18)}" fill="#1b1830" stroke="{OUT}" stroke-width="3"/>')
    elif look == "ponytail":
        circle(s, cx + r * 0.7, cy - r * 0.6, r * 0.18, "#ff6b6b", 3)
    # Eyes and mouth.
    for sx in (-1, 1):
        ex, ey = cx + sx * r * 0.38, cy + r * (0.0 if look != "hood" else -0.1)
        if ghost:
            s.add(f'<ellipse cx="{f(ex)}" cy="{f(ey)}" rx="{f(r * 0.16)}" ry="{f(r * 0.24)}" fill="#1a2a4a"/>')
        else:
            s.add(f'<ellipse cx="{f(ex)}" cy="{f(ey)}" rx="{f(r * 0.11)}" ry="{f(r * 0.14)}" fill="{OUT}"/>')
            circle(s, ex - r * 0.03, ey - r * 0.05, r * 0.04, "#ffffff", 0)
    if look == "tophat":
        circle(s, cx + r * 0.38, cy, r * 0.2, "none", 3, "#ffd23f")
        path(s, f"M{f(cx - r * 0.5)},{f(cy + r * 0.42)} Q{f(cx)},{f(cy + r * 0.22)} {f(cx + r * 0.5)},{f(cy + r * 0.42)}", "none", 6, hair)
    if look == "doctor":
        for sx in (-1, 1):
            circle(s, cx + sx * r * 0.38, cy, r * 0.22, "none", 3, OUT)
        path(s, f"M{f(cx - r * 0.16)},{f(cy)} H{f(cx + r * 0.16)}", "none", 3)
    if ghost:
        s.add(f'<ellipse cx="{f(cx)}" cy="{f(cy + r * 0.5)}" rx="{f(r * 0.16)}" ry="{f(r * 0.2)}" fill="#1a2a4a"/>')
        gloss_ellipse(s, cx, cy, r * 1.5, r * 1.5, 0.12)
    elif look != "hood":
        path(s, f"M{f(cx - r * 0.28)},{f(cy + r * 0.5)} Q{f(cx)},{f(cy + r * 0.68)} {f(cx + r * 0.28)},{f(cy + r * 0.5)}", "none", 4)
    gloss_ellipse(s, cx - r * 0.35, cy - r * 0.55, r * 0.3, r * 0.12, 0.25)


CHAPTER_THEMES = [
    # ground pair, block colours, water colour, feature
    (("#a8d88a", "#6fae55"), ["#e8d8b0", "#d9b890", "#f2e6c8"], "#5ab8ff", "suburb"),
    (("#c9c0a8", "#9a9078"), ["#b8b8c8", "#9a9aae", "#d0d0dc"], "#4aa0e8", "downtown"),
    (("#b8d0a0", "#7a9a6a"), ["#c8b090", "#a08a6a", "#e0c8a0"], "#3a90d0", "docks"),
    (("#d0b890", "#a08860"), ["#8a7a6a", "#a09080", "#6e6256"], "#6a9ab0", "industry"),
    (("#9ac88a", "#4a8a4a"), ["#7aa07a", "#5a885a", "#9ab89a"], "#4ab0c0", "park"),
    (("#b0a0a0", "#806a6a"), ["#9a8a8a", "#7a6a6a", "#b8a8a0"], "#708aa0", "ruins"),
    (("#e0d0a0", "#b8a070"), ["#f0e0b8", "#d8c090", "#c8a878"], "#3ac0d8", "beach"),
    (("#8a9ab8", "#50607a"), ["#6a7a9a", "#8a9ab8", "#4a5a78"], "#2a5a9a", "night city"),
    (("#c8d8e8", "#8a9ab0"), ["#e8eef8", "#c0ccdc", "#a8b8cc"], "#6ab0e0", "frozen"),
    (("#b0886a", "#6a4a3a"), ["#8a5a4a", "#a06a50", "#6e4a3a"], "#c05a3a", "burning wasteland"),
    (("#98b878", "#5a7a48"), ["#a89878", "#887858", "#c0b090"], "#4a9a8a", "swamp"),
    (("#a0a0b8", "#5a5a78"), ["#7a7a98", "#9a9ab8", "#5a5a7a"], "#8a6ad0", "fortress"),
]


def city_map(s, chapter):
    rnd = random.Random(1000 + chapter)
    ground, blocks, water, feature = CHAPTER_THEMES[(chapter - 1) % len(CHAPTER_THEMES)]
    W, H = s.w, s.h
    rect(s, 0, 0, W, H, 26, s.grad(ground), 0)
    # Water: a river or coast along one side.
    side = rnd.choice(["river", "coast", "lake"])
    if side == "river":
        pts = [(0, H * rnd.uniform(0.55, 0.8))]
        for i in range(1, 7):
            pts.append((W * i / 6, H * rnd.uniform(0.5, 0.85)))
        def smooth(points):
            d = f"{f(points[0][0])},{f(points[0][1])}"
            for (x0, y0), (x1, y1) in zip(points, points[1:]):
                mx = (x0 + x1) / 2
                d += f" C{f(mx)},{f(y0)} {f(mx)},{f(y1)} {f(x1)},{f(y1)}"
            return d
        back = [(x, y + 46) for x, y in reversed(pts)]
        path(s, f"M{smooth(pts)} L{smooth(back)} Z", water, 4)
    elif side == "coast":
        path(s, f"M{f(W * 0.72)},0 C{f(W * 0.62)},{f(H * 0.3)} {f(W * 0.82)},{f(H * 0.6)} {f(W * 0.7)},{f(H)} L{f(W)},{f(H)} L{f(W)},0 Z", water, 4)
    else:
        s.add(f'<ellipse cx="{f(W * rnd.uniform(0.2, 0.8))}" cy="{f(H * rnd.uniform(0.25, 0.75))}" rx="{f(W * 0.12)}" ry="{f(H * 0.16)}" '
              f'fill="{water}" stroke="{OUT}" stroke-width="4"/>')
    # Roads: a jittered grid with dark kerbs.
    xs = sorted(rnd.sample(range(90, W - 90, 30), 4))
    ys = sorted(rnd.sample(range(70, H - 70, 30), 3))
    roads = [f"M{x},-10 L{x + rnd.randint(-40, 40)},{H + 10}" for x in xs]
    roads += [f"M-10,{y} L{W + 10},{y + rnd.randint(-30, 30)}" for y in ys]
    road = "#e8e0d0" if feature != "night city" else "#9aa8c8"
    for d in roads:
        path(s, d, "none", 21, shade(ground[1], -0.45))
    for d in roads:
        path(s, d, "none", 14, road)
    for d in roads:
        path(s, d, "none", 2, "#ffffff", 'stroke-dasharray="10 12" opacity="0.7"')
    # Blocks and trees in the cells.
    for i in range(38):
        x, y = rnd.uniform(20, W - 80), rnd.uniform(20, H - 70)
        w, h = rnd.uniform(28, 60), rnd.uniform(22, 50)
        if rnd.random() < 0.3:
            tr = rnd.uniform(9, 15)
            circle(s, x, y, tr, s.grad(("#7ed85a", "#2f8a3a")), 3)
        else:
            c = rnd.choice(blocks)
            if feature in ("ruins", "burning wasteland") and rnd.random() < 0.5:
                path(s, poly([(x, y + h), (x, y + h * 0.3), (x + w * 0.3, y), (x + w * 0.6, y + h * 0.4), (x + w, y + h * 0.2), (x + w, y + h)]), c, 3)
            else:
                rect(s, x, y, w, h, 5, c, 3)
                rect(s, x + 4, y + 4, w - 8, h * 0.3, 3, "#ffffff", 0, extra='opacity="0.3"')
    if feature in ("burning wasteland",):
        for i in range(5):
            x, y = rnd.uniform(60, W - 60), rnd.uniform(60, H - 60)
            path(s, poly(star_points(x, y, 18, 8, 7)), "#ffb45c", 3)
    if feature == "frozen":
        for i in range(30):
            circle(s, rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(2, 5), "#ffffff", 0, extra='opacity="0.8"')
    # Frame: a vignette and a bold border.
    s.add(f'<rect x="0" y="0" width="{W}" height="{H}" rx="26" fill="{s.radial("#000000", "#000000", r=0.75, inner_op=0, outer_op=0.45)}"/>')
    rect(s, 3, 3, W - 6, H - 6, 24, "none", 6)
    rect(s, 12, 12, W - 24, H - 24, 18, "none", 3, "#ffffff", 'opacity="0.5" stroke-dasharray="14 10"')


def banner(s, idx):
    W, H = s.w, s.h
    pairs = [(ORANGE, RED), (BLUE, PURPLE), (GREEN, CYAN)][idx % 3]
    rect(s, 2, 2, W - 4, H - 4, 16, s.grad(pairs[0]), 4)
    for i in range(8):
        x = i * 50 - 20
        path(s, poly([(x, H), (x + 30, 0), (x + 50, 0), (x + 20, H)]), "#ffffff", 0, extra='opacity="0.12"')
    if idx == 0:
        path(s, poly(star_points(70, H / 2, 52, 24, 8)), s.grad(GOLD), 4)
        g(s, "skull", 45, H / 2 - 25, 50, "#f4f6ff")
    elif idx == 1:
        circle(s, 70, H / 2, 48, s.grad(pairs[1]), 4)
        g(s, "rapid", 40, H / 2 - 30, 60, "#ffe066")
    else:
        circle(s, 70, H / 2, 48, s.grad(pairs[1]), 4)
        g(s, "paw", 40, H / 2 - 30, 60, "#fff3e3")
    # A big play button and three stars: reads as "another game" without any words.
    rect(s, 150, H / 2 - 28, 130, 56, 28, s.grad(GREEN), 4)
    path(s, poly([(202, H / 2 - 16), (228, H / 2), (202, H / 2 + 16)]), "#ffffff", 3)
    for i in range(3):
        path(s, poly(star_points(160 + i * 20, 22, 9, 4)), "#ffe066", 2)


def hand(s, flip_x, flip_y):
    W = s.w
    tr = f'transform="translate({W if flip_x else 0} {W if flip_y else 0}) scale({-1 if flip_x else 1} {-1 if flip_y else 1})"'
    s.add(f"<g {tr}>")
    # A gloved hand with the index finger out, drawn pointing up and turned to
    # point at the top-right corner.
    s.add(f'<g transform="scale({W / 100:.4f}) rotate(40 50 55)">')
    fill = s.grad(WHITE)
    rect(s, 43, 4, 15, 52, 7.5, fill, 4.5)
    rect(s, 30, 40, 44, 44, 14, fill, 4.5)
    s.add(f'<ellipse cx="29" cy="60" rx="8" ry="15" fill="{fill}" stroke="{OUT}" stroke-width="4.5" transform="rotate(-25 29 60)"/>')
    path(s, "M58,50 H72 M58,61 H73 M58,72 H72", "none", 3.5)
    rect(s, 33, 82, 38, 14, 4, s.grad(BLUE), 4)
    gloss_ellipse(s, 50, 14, 4, 6, 0.7)
    s.add("</g></g>")


def talent_icon(path_, glyph, pair, colour, desc):
    s = reg(path_, 72, 72, desc)
    rect(s, 4, 6, 64, 62, 14, "#000000", 0, extra='opacity="0.3"')
    rect(s, 4, 3, 64, 62, 14, s.grad(pair), 4)
    rect(s, 10, 7, 52, 16, 8, "#ffffff", 0, extra='opacity="0.25"')
    g(s, glyph, 14, 12, 44, colour)
    return s


# ---------------------------------------------------------------- the list

def build():
    out = []  # (path, Svg)

    def put(path_, s):
        out.append((path_, s))

    # Mini map icons.
    s = reg("image/icon/map/myIcon", 28, 28, "mini map: the hero at the centre, an arrow pointing up")
    path(s, poly([(14, 2), (25, 25), (14, 19), (3, 25)]), s.grad(GREEN), 2.5)
    put("image/icon/map/myIcon", s)
    s = reg("image/icon/map/enemyIcon", 14, 14, "mini map: an ordinary enemy (red dot)")
    circle(s, 7, 7, 5.5, s.grad(RED), 2)
    put("image/icon/map/enemyIcon", s)
    s = reg("image/icon/map/eliteIcon", 18, 18, "mini map: an elite enemy (purple diamond)")
    path(s, poly([(9, 1.5), (16.5, 9), (9, 16.5), (1.5, 9)]), s.grad(PURPLE), 2)
    put("image/icon/map/eliteIcon", s)
    s = reg("image/icon/map/bossIcon", 24, 24, "mini map: a boss (skull on orange)")
    circle(s, 12, 12, 10.5, s.grad(ORANGE), 2)
    g(s, "skull", 5, 5, 14, "#ffffff")
    put("image/icon/map/bossIcon", s)
    s = reg("image/icon/map/petIcon", 18, 18, "mini map: the pet (green paw dot)")
    circle(s, 9, 9, 7.5, s.grad(CYAN), 2)
    g(s, "paw", 4, 4, 10, "#ffffff")
    put("image/icon/map/petIcon", s)

    # Reward icons.
    put("image/icon/rewardIcon/coin", icon("image/icon/rewardIcon/coin", 80, "coin", "url(#coin)", "reward notice: coins"))
    out[-1][1].defs.append('<linearGradient id="coin" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe066"/><stop offset="1" stop-color="#e8930c"/></linearGradient>')
    put("image/icon/rewardIcon/diamond", icon("image/icon/rewardIcon/diamond", 80, "diamond", "url(#dia)", "reward notice: diamonds"))
    out[-1][1].defs.append('<linearGradient id="dia" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#b8f4ff"/><stop offset="1" stop-color="#2a8ae0"/></linearGradient>')
    for i, kind in enumerate(PET_KINDS, 1):
        p = f"image/icon/rewardIcon/p{i}"
        s = reg(p, 96, 96, f"pet icon {i} (pet rows with modelID {i}): a {kind[0]} head")
        pet_head(s, kind, 48, 54, 32)
        put(p, s)
    for i, kind in enumerate(GUN_KINDS[:8], 1):
        p = f"image/icon/rewardIcon/g{i}"
        s = reg(p, 112, 80, f"gun reward icon for gun type {i}: a {kind[0]}")
        gun_icon(s, kind, 6, 2, 1.0)
        put(p, s)
    for i, kind in enumerate(GUN_KINDS, 1):
        p = f"image/icon/gun/{i}"
        s = reg(p, 112, 80, f"gun icon of gun row {i}: a {kind[0]}")
        gun_icon(s, kind, 6, 2, 1.0)
        put(p, s)

    # Quality frames "image/icon/q<quality>".
    qcol = [("#e6dcc4", "#9a8a6a"), GREEN, BLUE, PURPLE, GOLD, ORANGE, RED, WHITE]
    qname = ["common (beige)", "green", "blue", "purple", "gold", "orange", "red", "white"]
    for q in range(8):
        p = f"image/icon/q{q}"
        s = reg(p, 120, 120, f"item frame of quality {q}: {qname[q]}")
        rect(s, 4, 4, 112, 112, 20, s.grad(qcol[q]), 4)
        rect(s, 14, 14, 92, 92, 14, s.grad(DARK), 3)
        rect(s, 14, 14, 92, 92, 14, s.radial(qcol[q][0], qcol[q][1], inner_op=0.55, outer_op=0), 0)
        rect(s, 18, 8, 84, 10, 5, "#ffffff", 0, extra='opacity="0.35"')
        put(p, s)

    # Speaker heads.
    for spk in SPEAKERS:
        p = f"image/icon/head/{spk[0]}"
        s = reg(p, 128, 128, f"dialog head of speaker {spk[0]}: {spk[1]}")
        speaker_head(s, spk)
        put(p, s)

    # Chapter map pictures.
    for ch in range(1, 13):
        p = f"image/city/{ch}"
        s = reg(p, 960, 480, f"map picture of chapter {ch}: {CHAPTER_THEMES[(ch - 1) % 12][3]}")
        city_map(s, ch)
        put(p, s)

    # Promotion banner pictures.
    for i in range(3):
        p = f"image/ad/banner{i + 1}"
        s = reg(p, 300, 120, f"promotion banner picture {i + 1} (name 'banner{i + 1}')")
        banner(s, i)
        put(p, s)

    # Guide hands and frame.
    for name, fx, fy, what in (("handRT", False, False, "up and right"), ("handLT", True, False, "up and left"),
                               ("handRB", False, True, "down and right"), ("handLB", True, True, "down and left")):
        p = f"image/guide/{name}"
        s = reg(p, 90, 90, f"guide: a pointing hand, pointing {what}")
        hand(s, fx, fy)
        put(p, s)
    s = reg("image/guide/frame", 120, 120, "guide: glowing frame drawn over the highlighted element (stretched)")
    rect(s, 6, 6, 108, 108, 18, "none", 12, "#ffe066", 'opacity="0.35"')
    rect(s, 6, 6, 108, 108, 18, "none", 5, "#ffe066")
    put("image/guide/frame", s)

    # ---- HUD and UI kit.
    s = reg("image/ui/joystick_base", 220, 220, "HUD: floating joystick base")
    circle(s, 110, 110, 104, s.radial("#3a4266", "#171b2e", inner_op=0.35, outer_op=0.7), 4, "#ffffff", 'stroke-opacity="0.6"')
    circle(s, 110, 110, 80, "none", 3, "#ffffff", 'opacity="0.25" stroke-dasharray="10 8"')
    for a in range(0, 360, 90):
        path(s, poly([(110, 14), (124, 32), (96, 32)]), "#ffffff", 0, extra=f'opacity="0.6" transform="rotate({a} 110 110)"')
    put("image/ui/joystick_base", s)
    s = reg("image/ui/joystick_knob", 96, 96, "HUD: joystick knob")
    shadow_circle(s, 48, 48, 42)
    circle(s, 48, 46, 42, s.grad(WHITE), 4)
    circle(s, 48, 46, 28, s.grad(("#c9d3e6", "#ffffff")), 3)
    gloss_ellipse(s, 48, 26, 26, 10, 0.5)
    put("image/ui/joystick_knob", s)
    put("image/ui/btn_fire", round_button("image/ui/btn_fire", 160, RED, "crosshair", "#ffffff", "HUD: fire button"))
    put("image/ui/btn_fire_pressed", round_button("image/ui/btn_fire_pressed", 160, RED, "crosshair", "#ffe0e0", "HUD: fire button, pressed", True))
    skills = [("roll", ORANGE, "roll", "#ffffff"), ("rapid fire", GOLD, "rapid", "#ffe066"), ("thrown poison", GREEN, "flask", "#7be35a"),
              ("thrown ice", CYAN, "snowflake", "#ffffff"), ("shield", BLUE, "shield", "url(#sh)"), ("thrown blast charge", RED, "bomb", "#3a4266")]
    for i, (name, pair, glyph, col) in enumerate(skills):
        p = f"image/ui/skill/{i}"
        s = round_button(p, 96, pair, glyph, col, f"HUD skill button {i}: {name}")
        if glyph == "shield":
            s.defs.append('<linearGradient id="sh" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#e8f4ff"/><stop offset="1" stop-color="#8ab8ff"/></linearGradient>')
        put(p, s)
    put("image/ui/btn_pet_cmd", round_button("image/ui/btn_pet_cmd", 96, PURPLE, "claw", "#ffffff", "HUD: pet command (attack) button"))
    put("image/ui/btn_pet_fight", round_button("image/ui/btn_pet_fight", 72, CYAN, "paw", "#ffffff", "HUD: pet fight-mode toggle button"))
    s = reg("image/ui/pet_fight_flag", 40, 40, "HUD: pet fight-mode mark (crossed-out sword: the pet holds back)")
    g(s, "sword", 2, 2, 36, "#d9d9e3")
    path(s, "M6,34 L34,6", "none", 8, OUT)
    path(s, "M6,34 L34,6", "none", 4, "#ff6b6b")
    put("image/ui/pet_fight_flag", s)
    s = reg("image/ui/pet_dead", 80, 80, "HUD: the pet is dead (grey paw with a red cross)")
    circle(s, 40, 40, 36, s.grad(GREY), 4)
    g(s, "paw", 16, 14, 48, "#8a8aa0")
    g(s, "close", 34, 36, 40, "#ff6b6b")
    put("image/ui/pet_dead", s)
    s = reg("image/ui/pet_frame", 96, 96, "HUD: round frame around the pet icon")
    circle(s, 48, 48, 44, s.grad(DARK), 4)
    circle(s, 48, 48, 44, "none", 5, "url(#pf)")
    s.defs.append('<linearGradient id="pf" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe066"/><stop offset="1" stop-color="#e8930c"/></linearGradient>')
    put("image/ui/pet_frame", s)

    # Bars.
    s = reg("image/ui/bar_frame", 320, 34, "bar frame (the fill sprites sit 4 px inside it)")
    rect(s, 2, 2, 316, 30, 15, s.grad(("#171b2e", "#3a4266")), 3)
    rect(s, 2, 2, 316, 30, 15, "none", 2, "#ffffff", 'opacity="0.25"')
    put("image/ui/bar_frame", s)
    for name, pair, what in (("hp", RED, "hero health"), ("pet", GREEN, "pet health"), ("energy", GOLD, "gun energy"),
                             ("stamina", CYAN, "stamina"), ("progress", BLUE, "progress bar"), ("loading", ORANGE, "loading screen")):
        p = f"image/ui/bar_fill_{name}"
        put(p, bar_fill(p, 312, 26, pair, f"bar fill: {what} (scaled horizontally by the value)"))
    s = reg("image/ui/bar_small_frame", 84, 14, "world health bar over an enemy or the pet: frame")
    rect(s, 1, 1, 82, 12, 6, "#171b2e", 2)
    put("image/ui/bar_small_frame", s)
    for name, pair in (("red", RED), ("green", GREEN), ("purple", PURPLE), ("orange", ORANGE)):
        p = f"image/ui/bar_small_fill_{name}"
        put(p, bar_fill(p, 80, 10, pair, f"world health bar fill, {name}"))

    # Panels and frames.
    put("image/ui/panel_large", frame_panel("image/ui/panel_large", 800, 500, "panel frame, large (city map, evolution, talents, missions)"))
    put("image/ui/panel_medium", frame_panel("image/ui/panel_medium", 560, 360, "panel frame, medium (menu, wanted, stage clear)"))
    put("image/ui/panel_small", frame_panel("image/ui/panel_small", 440, 220, "panel frame, small (confirmation and message boxes)"))
    s = reg("image/ui/talk_frame", 1040, 200, "dialog talk frame at the bottom of the screen (the head sits at its left)")
    rect(s, 4, 8, 1032, 188, 26, "#000000", 0, extra='opacity="0.35"')
    rect(s, 4, 4, 1032, 184, 26, s.grad(("#2c3350", "#10131f")), 4, extra='opacity="0.92"')
    rect(s, 4, 4, 1032, 184, 26, "none", 4, "url(#tf)")
    s.defs.append('<linearGradient id="tf" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ffe066"/><stop offset="0.5" stop-color="#e8930c"/><stop offset="1" stop-color="#ffe066"/></linearGradient>')
    path(s, poly([(1000, 160), (1020, 160), (1010, 176)]), "#ffe066", 2)
    put("image/ui/talk_frame", s)
    s = reg("image/ui/tip_bg", 560, 60, "tip strip behind a short message")
    rect(s, 2, 2, 556, 56, 28, s.grad(("#10131f", "#2c3350")), 0, extra='opacity="0.8"')
    rect(s, 2, 2, 556, 56, 28, "none", 2, "#ffffff", 'opacity="0.35"')
    put("image/ui/tip_bg", s)
    put("image/ui/popitem_bg", frame_panel("image/ui/popitem_bg", 380, 120, "reward slide-in panel background", BLUE, WHITE, 18))
    put("image/ui/cell_bg", frame_panel("image/ui/cell_bg", 640, 96, "list cell background (missions, talents)", ("#4a557f", "#232a45"), GREY, 16))
    s = reg("image/ui/chapter_cell", 180, 84, "city map: chapter cell (tinted by state)")
    rect(s, 3, 3, 174, 78, 16, s.grad(WHITE), 3)
    rect(s, 10, 8, 160, 20, 10, "#ffffff", 0, extra='opacity="0.5"')
    put("image/ui/chapter_cell", s)
    s = reg("image/ui/chapter_selected", 190, 94, "city map: frame of the selected chapter cell (tinted)")
    rect(s, 4, 4, 182, 86, 18, "none", 7, "#ffffff")
    put("image/ui/chapter_selected", s)
    s = reg("image/ui/city_node", 60, 60, "city map: a city node (tinted green, red or grey by state)")
    shadow_circle(s, 30, 30, 24)
    circle(s, 30, 28, 24, s.grad(WHITE), 4)
    path(s, "M20,38 V24 H26 V18 H34 V24 H40 V38 Z", "#8a9ab0", 2.5)
    gloss_ellipse(s, 30, 16, 14, 5, 0.5)
    put("image/ui/city_node", s)
    s = reg("image/ui/city_node_boss", 80, 80, "city map: the boss city node (skull)")
    shadow_circle(s, 40, 40, 34)
    circle(s, 40, 38, 34, s.grad(WHITE), 4)
    g(s, "skull", 18, 16, 44, "#e0e6f0")
    put("image/ui/city_node_boss", s)
    s = reg("image/ui/city_goal", 90, 90, "city map: marker of the current goal city (pulsing ring with a pin)")
    circle(s, 45, 45, 40, "none", 6, "#ff6b6b", 'stroke-dasharray="16 8"')
    path(s, "M45,58 C36,46 30,38 30,30 C30,21 37,15 45,15 C53,15 60,21 60,30 C60,38 54,46 45,58 Z", s.grad(RED), 4)
    circle(s, 45, 30, 6, "#ffffff", 2)
    put("image/ui/city_goal", s)
    s = reg("image/ui/city_link", 32, 12, "city map: one segment of the path between city nodes (tinted)")
    rect(s, 2, 2, 28, 8, 4, "#ffffff", 2)
    put("image/ui/city_link", s)

    # Rectangular buttons.
    for name, pair in (("blue", BLUE), ("green", GREEN), ("red", RED), ("yellow", GOLD), ("grey", GREY)):
        put(f"image/ui/btn_{name}", button_rect(f"image/ui/btn_{name}", 220, 76, pair, f"button, {name}"))
        put(f"image/ui/btn_{name}_pressed", button_rect(f"image/ui/btn_{name}_pressed", 220, 76, pair, f"button, {name}, pressed", True))

    # Round buttons of the HUD and the panels.
    rb = [("btn_close", RED, "close", "#ffffff", "close a panel"), ("btn_plus", GREEN, "plus", "#ffffff", "plus (quality up)"),
          ("btn_minus", ORANGE, "minus", "#ffffff", "minus (quality down)"), ("btn_menu", DARK, "menu", "#ffffff", "menu"),
          ("btn_exit", BROWN, "door", "#ffe066", "back to the hall"), ("btn_talk", GOLD, "talk", "#ffffff", "talk to the NPC"),
          ("btn_cure", RED, "cross", "#ffffff", "hero quick heal"), ("btn_cure_pet", GREEN, "regen", "#ff6b6b", "pet quick heal"),
          ("btn_revive_pet", PURPLE, "paw", "#ffe066", "revive the pet"), ("btn_energy", GOLD, "bullet", "#ffe066", "refill gun energy"),
          ("btn_stn", CYAN, "potion", "#3ee07a", "drink a stamina potion"), ("btn_ads", PURPLE, "video", "#ff6b6b", "watch a free video"),
          ("btn_cam_up", DARK, "arrow_up", "#ffffff", "camera higher"), ("btn_cam_down", DARK, "arrow_down", "#ffffff", "camera lower"),
          ("btn_sound", BLUE, "speaker", "#ffffff", "sound on/off"), ("btn_music", BLUE, "note", "#ffffff", "music on/off"),
          ("btn_language", BLUE, "globe", "#8cf06a", "language"), ("btn_quit", RED, "power", "#ffffff", "quit the game"),
          ("btn_talent_hero", ORANGE, "star", "#ffe066", "open the hero talents"), ("btn_talent_pet", GREEN, "paw", "#ffffff", "open the pet talents"),
          ("btn_talent_gun", BLUE, "crosshair", "#ffffff", "open the gun talents"), ("btn_ok", GREEN, "check", "#ffffff", "confirm")]
    for name, pair, glyph, col, what in rb:
        put(f"image/ui/{name}", round_button(f"image/ui/{name}", 76, pair, glyph, col, f"round button: {what}"))

    # Small currency and resource icons (labels, flying rewards).
    put("image/ui/icon_coin", icon("image/ui/icon_coin", 40, "coin", "url(#c)", "icon: coin (coin label, flying reward)"))
    out[-1][1].defs.append('<linearGradient id="c" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe066"/><stop offset="1" stop-color="#e8930c"/></linearGradient>')
    put("image/ui/icon_diamond", icon("image/ui/icon_diamond", 40, "diamond", "url(#d)", "icon: diamond"))
    out[-1][1].defs.append('<linearGradient id="d" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#b8f4ff"/><stop offset="1" stop-color="#2a8ae0"/></linearGradient>')
    put("image/ui/icon_potion", icon("image/ui/icon_potion", 40, "potion", "#3ee07a", "icon: stamina potion"))
    put("image/ui/icon_energy", icon("image/ui/icon_energy", 40, "bullet", "#ffe066", "icon: gun energy (ammunition)"))
    put("image/ui/icon_stamina", icon("image/ui/icon_stamina", 40, "bolt", "#6ff3ff", "icon: stamina"))
    put("image/ui/icon_hp", icon("image/ui/icon_hp", 40, "heart", "#ff5a5a", "icon: hit points"))
    put("image/ui/icon_check", icon("image/ui/icon_check", 48, "check", "#8cf06a", "done mark (missions, wanted, collected)"))
    put("image/ui/icon_lock", icon("image/ui/icon_lock", 48, "lock", "url(#l)", "locked chapter or city"))
    out[-1][1].defs.append('<linearGradient id="l" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe066"/><stop offset="1" stop-color="#e8930c"/></linearGradient>')
    put("image/ui/icon_unlock", icon("image/ui/icon_unlock", 48, "unlock", "#8cf06a", "unlocked chapter"))
    put("image/ui/icon_skull", icon("image/ui/icon_skull", 48, "skull", "#f4f6ff", "boss mark"))
    put("image/ui/icon_star", icon("image/ui/icon_star", 48, "star", "#ffe066", "star"))

    # Rank badges behind the "R" rank labels.
    for name, pair, glyph, col in (("hero", ORANGE, "star", "#ffe066"), ("pet", GREEN, "paw", "#ffffff"), ("gun", BLUE, "crosshair", "#ffffff")):
        p = f"image/ui/badge_{name}"
        s = reg(p, 64, 64, f"rank badge of the {name}")
        path(s, poly([(32, 2), (60, 14), (60, 42), (32, 62), (4, 42), (4, 14)]), s.grad(pair), 3.5)
        path(s, poly([(32, 9), (53, 18), (53, 40), (32, 55), (11, 40), (11, 18)]), "none", 2, "#ffffff", 'opacity="0.5"')
        g(s, glyph, 16, 14, 32, col)
        put(p, s)

    # Lock ring under the locked target.
    s = reg("image/ui/lock_ring", 128, 128, "target lock ring (world space, under the locked enemy)")
    circle(s, 64, 64, 56, "none", 10, OUT, 'opacity="0.5"')
    circle(s, 64, 64, 56, "none", 6, "#ff4a4a", 'stroke-dasharray="30 14"')
    circle(s, 64, 64, 40, "none", 3, "#ff9a9a", 'opacity="0.8"')
    for a in range(0, 360, 90):
        path(s, poly([(64, 2), (74, 18), (54, 18)]), "#ff4a4a", 2.5, extra=f'transform="rotate({a} 64 64)"')
    put("image/ui/lock_ring", s)

    # Stage clear, rank up, bubbles, masks.
    s = reg("image/ui/stage_clear_banner", 640, 180, "stage-clear panel banner (ribbon with stars)")
    path(s, "M20,70 L80,60 L80,150 L20,160 L44,115 Z", s.grad(("#d4561a", "#8a2a0a")), 4)
    path(s, "M620,70 L560,60 L560,150 L620,160 L596,115 Z", s.grad(("#d4561a", "#8a2a0a")), 4)
    path(s, "M70,50 Q320,10 570,50 L570,140 Q320,100 70,140 Z", s.grad(ORANGE), 4)
    path(s, "M90,60 Q320,24 550,60", "none", 5, "#ffffff", 'opacity="0.45"')
    for i, (x, y, r) in enumerate(((250, 40, 26), (320, 28, 34), (390, 40, 26))):
        path(s, poly(star_points(x, y, r, r * 0.45)), s.grad(GOLD), 4)
    put("image/ui/stage_clear_banner", s)
    # The mark sits at the left end: the panel writes its word on the rest.
    s = reg("image/ui/stage_flag_first", 260, 64, "stage clear: mark of a first clear (gold ribbon, star at its left end)")
    path(s, "M4,6 H256 L240,32 L256,58 H4 L20,32 Z", s.grad(GOLD), 4)
    path(s, poly(star_points(46, 32, 20, 9)), "#ffffff", 3)
    put("image/ui/stage_flag_first", s)
    s = reg("image/ui/stage_flag_replay", 260, 64, "stage clear: mark of a replay (silver ribbon, repeat arrow at its left end)")
    path(s, "M4,6 H256 L240,32 L256,58 H4 L20,32 Z", s.grad(GREY), 4)
    g(s, "recharge", 24, 10, 44, "#ffffff")
    put("image/ui/stage_flag_replay", s)
    s = reg("image/ui/rankup_banner", 520, 130, "rank-up banner (the hero, pet or gun badge sits at its left)")
    path(s, "M10,30 H510 L490,65 L510,100 H10 L30,65 Z", s.grad(PURPLE), 4)
    path(s, "M40,38 H480", "none", 5, "#ffffff", 'opacity="0.4"')
    for x in (120, 400):
        path(s, poly([(x, 15), (x + 20, 40), (x - 20, 40)]), s.grad(GOLD), 3)
    put("image/ui/rankup_banner", s)
    s = reg("image/ui/bubble", 240, 90, "greeting bubble above an NPC")
    path(s, "M20,6 H220 C230,6 236,12 236,22 V56 C236,66 230,70 220,70 H136 L120,86 L108,70 H20 C10,70 4,66 4,56 V22 C4,12 10,6 20,6 Z", s.grad(WHITE), 4)
    put("image/ui/bubble", s)
    s = reg("image/ui/npc_arrow", 48, 64, "arrow bouncing above an NPC with something to hand in")
    path(s, "M16,4 H32 V34 H44 L24,60 L4,34 H16 Z", s.grad(GOLD), 4)
    put("image/ui/npc_arrow", s)
    s = reg("image/ui/hit_flash", 320, 180, "red vignette flashed when the hero is hit (stretched to the screen)")
    s.add(f'<rect width="320" height="180" fill="{s.radial("#ff0000", "#c00000", r=0.7, inner_op=0, outer_op=0.9)}"/>')
    put("image/ui/hit_flash", s)
    s = reg("image/ui/dead_mask", 320, 180, "dark vignette of the death screen (stretched to the screen)")
    s.add(f'<rect width="320" height="180" fill="{s.radial("#202020", "#000000", r=0.75, inner_op=0.35, outer_op=0.9)}"/>')
    put("image/ui/dead_mask", s)
    s = reg("image/ui/white", 8, 8, "plain white square for solid tinted fills (guide mask, overlays)")
    s.add('<rect width="8" height="8" fill="#ffffff"/>')
    put("image/ui/white", s)
    s = reg("image/ui/minimap_bg", 200, 200, "mini map background (radar disc)")
    circle(s, 100, 100, 94, s.radial("#2a4a3a", "#0e1a16", inner_op=0.75, outer_op=0.85), 5)
    for r in (30, 60):
        circle(s, 100, 100, r, "none", 2, "#8cf06a", 'opacity="0.35"')
    path(s, "M100,8 V192 M8,100 H192", "none", 2, "#8cf06a", 'opacity="0.3"')
    circle(s, 100, 100, 94, "none", 4, "#ffffff", 'opacity="0.4"')
    put("image/ui/minimap_bg", s)

    # Title, loading and app icon.
    s = reg("image/ui/logo", 720, 220, "title logo")
    path(s, "M30,160 L60,40 H660 L690,160 Z", s.grad(DARK), 5)
    for i, (x, h) in enumerate(((90, 60), (130, 90), (170, 50), (520, 80), (560, 110), (600, 70))):
        rect(s, x, 160 - h - 30, 32, h, 3, "#2c3350", 3)
        for wy in range(160 - h - 20, 125, 16):
            rect(s, x + 8, wy, 6, 6, 1, "#ffe066", 0)
    s.add('<text x="360" y="128" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="84" '
          f'fill="url(#lt)" stroke="{OUT}" stroke-width="8" paint-order="stroke" letter-spacing="4">FERAL CITIES</text>')
    s.defs.append('<linearGradient id="lt" x1="0" y1="0" x2="0" y2="1"><stop offset="0.2" stop-color="#fff3a0"/><stop offset="1" stop-color="#e8530c"/></linearGradient>')
    path(s, "M210,176 L250,150 L270,176 L300,146 L330,176", "none", 9, "#ff6b6b")
    g(s, "claw", 610, 120, 70, "#ff6b6b")
    put("image/ui/logo", s)
    s = reg("image/ui/loading_bg", 640, 360, "loading screen background (city skyline at dusk, stretched)")
    rect(s, 0, 0, 640, 360, 0, s.grad(("#3a2a5a", "#e8735a")), 0)
    circle(s, 470, 230, 70, s.grad(("#ffe066", "#ff8a3a")), 0)
    rnd = random.Random(7)
    x = 0
    while x < 640:
        w, h = rnd.randint(30, 70), rnd.randint(60, 200)
        rect(s, x, 360 - h, w, h, 2, "#1b1830", 0)
        for wy in range(360 - h + 10, 350, 18):
            for wx in range(x + 6, x + w - 8, 14):
                if rnd.random() < 0.35:
                    rect(s, wx, wy, 6, 8, 1, "#ffd23f", 0, extra='opacity="0.8"')
        x += w + rnd.randint(2, 10)
    put("image/ui/loading_bg", s)
    s = reg("image/app_icon", 256, 256, "application icon (desktop entry)")
    rect(s, 8, 8, 240, 240, 52, s.grad(("#ff8a3a", "#8a1a2a")), 6)
    circle(s, 128, 112, 70, s.grad(("#ffe066", "#ff8a3a")), 0, extra='opacity="0.6"')
    pet_head(s, PET_KINDS[1], 128, 138, 72)
    g(s, "crosshair", 150, 150, 90, "#ffffff")
    rect(s, 20, 16, 216, 40, 20, "#ffffff", 0, extra='opacity="0.18"')
    put("image/app_icon", s)

    # Talent icons, by talent number (see the talent tables).
    hero_t = [("boot", "#ffffff", "run speed"), ("heart", "#ff5a5a", "maximum hit points"), ("regen", "#ff5a5a", "hit points regained"),
              ("shield", "#8ab8ff", "armour"), ("bolt", "#6ff3ff", "stamina regained")]
    pet_t = [("boot", "#ffffff", "running speed"), ("heart", "#ff5a5a", "maximum hit points"), ("regen", "#ff5a5a", "hit points regained"),
             ("claw", "#ffffff", "attack"), ("shield", "#8ab8ff", "armour")]
    gun_t = [("battery", "#8cf06a", "maximum energy"), ("recharge", "#8cf06a", "energy regained"), ("crosshair", "#ffffff", "range"),
             ("burst", "#ffe066", "critical chance"), ("rapid", "#ffe066", "attack per second")]
    for kind, table, pair in (("hero", hero_t, ORANGE), ("pet", pet_t, GREEN), ("gun", gun_t, BLUE)):
        for n, (glyph, col, what) in enumerate(table, 1):
            p = f"image/ui/talent/{kind}{n}"
            put(p, talent_icon(p, glyph, pair, col, f"{kind} talent {n}: {what}"))
    return out


def write_docs(root, items):
    lines = ["# Sprites", "",
             "Every sprite of the game. Sources are SVG files under `assets/image/` written by",
             "`tools/gen_sprites.py` (edit the generator, run it, check in its output); the build",
             "rasterizes `assets/image/<path>.svg` with `rsvg-convert` into",
             "`<build>/assets/image/<path>.png` at the SVG's own size (pixels of the 1280x720",
             "reference UI). The resource path `image/icon/x` names the sprite `assets/image/icon/x.svg`.",
             "",
             "Numbered families and what selects the number:",
             "",
             "- `image/icon/rewardIcon/p<N>`: the pet row's `modelID` (1 to 10).",
             "- `image/icon/rewardIcon/g<N>`: the gun row's `type` (1 to 8).",
             "- `image/icon/gun/<N>`: the gun row's `id` (stages 1 to 10).",
             "- `image/icon/q<N>`: item quality (0 to 7; the colours of the quality text tags).",
             "- `image/icon/head/<N>`: dialog speaker id (0 the player, 1 to 9 the story characters).",
             "- `image/city/<N>`: chapter number (1 to 12; 44 cities make 10 chapters).",
             "- `image/ad/<name>`: promotion banner pictures, named in the build settings.",
             "- `image/ui/skill/<N>`: skill-bar button of skill N (0 roll, 1 rapid fire, 2 poison, 3 ice, 4 shield, 5 blast).",
             "- `image/ui/talent/<kind><N>`: talent N of the hero, pet or gun talent table.",
             "",
             "Tinted sprites (chapter cells, city nodes, links, bar fills, the white square) are drawn",
             "light so the UI colours them.",
             "",
             "| Resource path | Size (px) | What it is |",
             "|---|---|---|"]
    for p, s in items:
        desc = next(d for (pp, w, h, d) in SPRITES if pp == p)
        lines.append(f"| `{p}` | {s.w}×{s.h} | {desc} |")
    with open(os.path.join(root, "docs", "sprites.md"), "w", encoding="utf-8") as fh:
        fh.write("\n".join(lines) + "\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    items = build()
    seen = set()
    for p, s in items:
        if p in seen:
            raise SystemExit(f"gen_sprites: sprite {p} is written twice")
        seen.add(p)
    # Remove stale SVGs so the tree holds exactly the listed sprites.
    img_root = os.path.join(root, "assets", "image")
    for dirpath, _, files in os.walk(img_root):
        for fn in files:
            rel = os.path.relpath(os.path.join(dirpath, fn), os.path.join(root, "assets"))
            if fn.endswith(".svg") and rel[:-4] not in seen:
                os.remove(os.path.join(dirpath, fn))
    for p, s in items:
        save(s, root, p)
    os.makedirs(os.path.join(root, "docs"), exist_ok=True)
    write_docs(root, items)
    print(f"gen_sprites: wrote {len(items)} sprites")


if __name__ == "__main__":
    main()
