"""Node-tree helpers shared by every content builder.

Everything here is pure data: builders return plain dicts shaped like the
scene/template JSON the engine reads (see src/platform/SceneIO.h). Numbers are
rounded so the written files are stable across runs and platforms.
"""
import json
import os

# Rendering/physics layers the content uses (see docs/content.md; DEF keeps the UI and see-through ones).
LAYER_DEFAULT = 0
LAYER_UI = 5
LAYER_GROUND = 8
LAYER_SEE_THROUGH = 9
LAYER_ENEMY = 10
LAYER_ACTOR = 11
LAYER_PET = 12
LAYER_GUN = 13


def r3(v):
    """Rounds a float for stable output (-0.0 becomes 0)."""
    x = round(float(v), 3)
    if x == 0:
        x = 0
    if x == int(x):
        return int(x)
    return x


def vec(v):
    return [r3(c) for c in v]


def mesh(shape, size, color, offset=None, rotation=None, segments=None, emission=None, params=None,
         shadows=None):
    """A MeshRenderer component dict."""
    assert isinstance(color, str) and len(color) in (7, 9) and color[0] == "#", color
    c = {"type": "MeshRenderer", "shape": shape, "size": vec(size), "color": color}
    if offset is not None and any(abs(o) > 1e-6 for o in offset):
        c["offset"] = vec(offset)
    if rotation is not None and any(abs(o) > 1e-6 for o in rotation):
        c["rotation"] = vec(rotation)
    if segments is not None:
        c["segments"] = int(segments)
    if emission is not None:
        c["emission"] = emission
    if params:
        c["params"] = params
    if shadows is False:
        c["castShadows"] = False
    return c


def node(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, layer=None,
         active=None, template=None):
    n = {"name": name}
    if template is not None:
        n["template"] = template
    if tag is not None:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = int(layer)
    if active is not None:
        n["active"] = bool(active)
    if pos is not None and any(abs(p) > 1e-6 for p in pos):
        n["position"] = vec(pos)
    if rot is not None and any(abs(p) > 1e-6 for p in rot):
        n["rotation"] = vec(rot)
    if scale is not None and any(abs(p - 1) > 1e-6 for p in scale):
        n["scale"] = vec(scale)
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def part(name, shape, size, color, pos=(0, 0, 0), rot=None, offset=None, children=None, layer=None,
         active=None, **kw):
    """A node carrying exactly one mesh (the shape hangs from `offset` below its pivot)."""
    return node(name, pos=pos, rot=rot, comps=[mesh(shape, size, color, offset=offset, **kw)],
                children=children, layer=layer, active=active)




def light(kind="directional", color="#ffffff", intensity=1.0, rng=None, spot=None, shadows=None):
    c = {"type": "Light", "kind": kind, "color": color, "intensity": r3(intensity)}
    if rng is not None:
        c["range"] = r3(rng)
    if spot is not None:
        c["spotAngle"] = r3(spot)
    if shadows is not None:
        c["shadows"] = bool(shadows)
    return c


def camera(fov=40, near=0.3, far=300, depth=0, layers=None, clear=True, background=None):
    c = {"type": "Camera", "fov": r3(fov), "near": r3(near), "far": r3(far)}
    if depth:
        c["depth"] = r3(depth)
    if layers is not None:
        c["layers"] = list(layers)
    if not clear:
        c["clearColor"] = False
    if background is not None:
        c["background"] = background
    return c


def set_layer(n, layer):
    """Sets the layer of a node tree (a template's whole model)."""
    n["layer"] = int(layer)
    for ch in n.get("children", []):
        set_layer(ch, layer)
    return n


def count_nodes(n):
    return 1 + sum(count_nodes(c) for c in n.get("children", []))


# ---------------------------------------------------------------------------
# Colours

def hexc(rgb):
    r, g, b = (max(0, min(255, int(round(c)))) for c in rgb)
    return "#%02x%02x%02x" % (r, g, b)


def parse(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def shade(c, f):
    """Darkens (f < 1) or lightens (f > 1) a hex colour."""
    r, g, b = parse(c)
    if f <= 1:
        return hexc((r * f, g * f, b * f))
    t = f - 1
    return hexc((r + (255 - r) * t, g + (255 - g) * t, b + (255 - b) * t))


def mix(a, b, t):
    pa, pb = parse(a), parse(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(pa, pb)))




# ---------------------------------------------------------------------------
# Output

class Writer:
    """Writes JSON files under assets/, remembering what it wrote (for --check)."""

    def __init__(self, root):
        self.root = root
        self.files = {}

    def put(self, rel, data):
        text = dumps(data)
        self.files[rel] = text

    def template(self, path, tree):
        assert path.startswith("Prefabs/"), path
        self.put("prefabs/" + path[len("Prefabs/"):] + ".json", tree)

    def scene(self, name, data):
        self.put("scenes/" + name + ".json", data)

    def write(self):
        for rel, text in sorted(self.files.items()):
            full = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            old = None
            if os.path.exists(full):
                with open(full, encoding="utf-8") as f:
                    old = f.read()
            if old != text:
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)

    def check(self):
        """Names of files whose checked-in text differs from the generated one."""
        bad = []
        for rel, text in sorted(self.files.items()):
            full = os.path.join(self.root, rel)
            try:
                with open(full, encoding="utf-8") as f:
                    if f.read() != text:
                        bad.append(rel)
            except OSError:
                bad.append(rel)
        return bad

    def stale(self, subdirs):
        """Generated-tree files on disk that the generator no longer writes."""
        out = []
        for sub in subdirs:
            base = os.path.join(self.root, sub)
            for dp, _, fns in os.walk(base):
                for fn in fns:
                    rel = os.path.relpath(os.path.join(dp, fn), self.root).replace(os.sep, "/")
                    if rel.endswith(".json") and rel not in self.files:
                        out.append(rel)
        return sorted(out)


def dumps(data):
    """Compact but diff-friendly: one node per line."""
    return _dump(data, 0) + "\n"


def _is_node(v):
    return isinstance(v, dict) and "name" in v


def _dump(v, ind):
    pad = " " * ind
    if isinstance(v, dict) and (_is_node(v) or "nodes" in v):
        items = []
        for k, x in v.items():
            if k in ("children", "nodes") and x:
                inner = ",\n".join(" " * (ind + 2) + _dump(c, ind + 2) for c in x)
                items.append(json.dumps(k) + ": [\n" + inner + "\n" + pad + "]")
            else:
                items.append(json.dumps(k) + ": " + json.dumps(x, separators=(",", ":")))
        return "{" + ", ".join(items) + "}"
    return json.dumps(v, separators=(",", ":"))

