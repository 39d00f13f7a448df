#!/usr/bin/env python3
"""Writes the shipped data tables assets/data/*.txt (tab-separated, three
header lines) from content.py and texts.py, and src/core/TextIds.h (the text
ids the code uses) from texts.py.

Deterministic: the same sources give byte-identical files. Run from anywhere:
    python3 tools/tables/gen_tables.py            # writes assets/data
    python3 tools/tables/gen_tables.py --check    # fails when a file would change
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import content  # noqa: E402
import texts  # noqa: E402


def fmt(v):
    if isinstance(v, float):
        v = v + 0.0 if v != 0 else 0.0  # no "-0.0"
        s = ("%.3f" % v).rstrip("0")
        return s + "0" if s.endswith(".") else s
    return str(v)


def table(columns, rows):
    """columns: list of (name, type); rows: list of dicts."""
    types = {"int": "int", "real": "float", "text": "string"}
    lines = ["\t".join(c for c, _ in columns),
             "\t".join(types[t] for _, t in columns),
             "\t".join("key" if c == "id" else "" for c, _ in columns)]
    for r in rows:
        cells = []
        for c, t in columns:
            v = r[c]
            if t == "real":
                v = float(v)
            cells.append(fmt(v))
        lines.append("\t".join(cells))
    return "\n".join(lines) + "\n"


def main():
    check = "--check" in sys.argv
    out_dir = os.path.join(ROOT, "assets", "data")
    os.makedirs(out_dir, exist_ok=True)
    files = {name: table(cols, rows) for name, (cols, rows) in content.tables().items()}
    files["local"] = table(texts.COLUMNS, texts.rows())
    outputs = {os.path.join(out_dir, name + ".txt"): (name, text) for name, text in files.items()}
    outputs[os.path.join(ROOT, "src", "core", "TextIds.h")] = ("TextIds.h", texts.header())
    changed = []
    for path, (name, text) in sorted(outputs.items()):
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old != text:
            changed.append(name)
            if not check:
                with open(path, "w", encoding="utf-8", newline="\n") as f:
                    f.write(text)
    if check and changed:
        print("out of date: " + ", ".join(changed))
        return 1
    print(("would change: " if check else "wrote: ") + (", ".join(changed) or "nothing"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
