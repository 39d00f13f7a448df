#!/usr/bin/env python3
"""Summarises the progress lines of an autoplay run per chapter, as markdown:
cities, game time spent, deaths, coins earned and spent, and the stages and
ranks at the chapter's end; then the upgrade path (the city after which each
evolution was first seen).

    feral-cities --headless --autoplay --seed 3 --quiet > run.txt
    python3 tools/tables/autoplay_report.py run.txt [assets/data]
"""
import os
import re
import sys

from balance import num, read

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
LINE = re.compile(r"AUTOPLAY: city (\d+) passed at ([\d.]+) s game time, deaths (\d+), coins (\d+) "
                  r"\(\+(\d+) -(\d+)\), hero (\d+)/(\d+) gun (\d+)/(\d+) pet (\d+)/(\d+)")


def chapters(data_dir):
    """City id -> chapter, from the city table."""
    return {int(num(c["id"])): int(num(c["chapter"])) for c in read(data_dir, "city") if num(c["id"]) > 0}


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip())
        return 2
    ch_of = chapters(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "assets", "data"))
    lines = []
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        for l in f:
            m = LINE.search(l)
            if m:
                lines.append([float(x) if i == 1 else int(x) for i, x in enumerate(m.groups())])
    if not lines:
        print("no progress lines in " + sys.argv[1])
        return 1
    print("| chapter | cities | game time [s] | deaths | coins earned | coins spent | hero / gun / pet at the end |")
    print("|---:|:---:|---:|---:|---:|---:|:---|")
    prev_t, prev_d = 0.0, 0
    by_ch = {}
    for l in lines:
        by_ch.setdefault(ch_of.get(l[0], 0), []).append(l)
    for ch in sorted(by_ch):
        ls = by_ch[ch]
        last = ls[-1]
        earned = sum(l[4] for l in ls)
        spent = sum(l[5] for l in ls)
        print("| %d | %d–%d | %.0f | %d | %d | %d | %d/%d, %d/%d, %d/%d |" % (
            ch, ls[0][0], last[0], last[1] - prev_t, last[2] - prev_d, earned, spent,
            last[6], last[7], last[8], last[9], last[10], last[11]))
        prev_t, prev_d = last[1], last[2]
    print()
    path = []
    seen = {"hero": 1, "gun": 1, "pet": 1}
    for l in lines:
        for kind, stage in (("gun", l[8]), ("hero", l[6]), ("pet", l[10])):
            while seen[kind] < stage:
                seen[kind] += 1
                path.append("%s %d (city %d)" % (kind, seen[kind], l[0]))
    print("Upgrade path: " + ", ".join(path) + ".")
    last = lines[-1]
    print()
    print("Total: %d cities, %.0f s of game time, %d deaths." % (len(lines), last[1], last[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
