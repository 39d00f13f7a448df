#!/usr/bin/env python3
"""Synthesizes one sound recipe (assets/sounds/NAME.txt) into a WAV file with sox.

Usage: synth_sound.py RECIPE.txt OUT.wav

A recipe is a list of lines; a word starting with '#' starts a comment. Every sound is made of sox
effect chains that start with a `synth` effect (sox -n ... CHAIN).

One-shot sounds:
  layer START CHAIN...     a layer starting START seconds into the sound
  master CHAIN...          effects applied to the mix of all layers and voices
                           (default: "norm -1")
  rate HZ                  sample rate of the output (default 44100)

Music (a step sequencer; every voice is a monophonic line):
  tempo BPM                beats per minute; steps below are in beats
  voice NAME GAIN_DB CHAIN-TEMPLATE
                           how one note of the voice sounds; {len} is the note
                           length in seconds, {freq} its pitch (a note name
                           such as A3, understood by sox)
  seq NAME STEP TOKEN...   appends notes to voice NAME, each STEP beats long:
                           a note name (A3), 'x' (a hit of an unpitched voice,
                           pitch A4), '.' (a rest); NOTE*K or x*K or .*K lasts
                           K steps; a line ending in 'times N' plays its
                           tokens N times in a row
  Voices are mixed together with the layers; the master chain follows.

Output: mono 16-bit WAV. Noise is repeatable (sox -R), so a recipe always
gives the same file.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

NOTE_RE = re.compile(r"^[A-G][#b]?-?\d$")


class RecipeError(Exception):
    pass


def parse(path):
    spec = {"rate": 44100, "layers": [], "master": ["norm", "-1"], "tempo": None,
            "voices": {}, "order": [], "seqs": {}}
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            # A word starting with '#' starts a comment ('F#4' is a note).
            words = []
            for word in raw.split():
                if word.startswith("#"):
                    break
                words.append(word)
            if not words:
                continue
            cmd, args = words[0], words[1:]
            where = f"{path}:{lineno}"
            try:
                if cmd == "rate":
                    spec["rate"] = int(args[0])
                elif cmd == "layer":
                    start = float(args[0])
                    if not args[1:] or args[1] != "synth":
                        raise RecipeError("a layer chain must start with 'synth'")
                    spec["layers"].append((start, args[1:]))
                elif cmd == "master":
                    spec["master"] = args
                elif cmd == "tempo":
                    spec["tempo"] = float(args[0])
                elif cmd == "voice":
                    name, gain = args[0], float(args[1])
                    if args[2] != "synth":
                        raise RecipeError("a voice template must start with 'synth'")
                    spec["voices"][name] = (gain, args[2:])
                    spec["order"].append(name)
                    spec["seqs"][name] = []
                elif cmd == "seq":
                    name, step = args[0], float(args[1])
                    if name not in spec["voices"]:
                        raise RecipeError(f"voice '{name}' is not declared (add a 'voice {name} ...' line first)")
                    if spec["tempo"] is None:
                        raise RecipeError("'seq' needs a 'tempo' line before it")
                    toks, times = args[2:], 1
                    if len(toks) >= 2 and toks[-2] == "times":
                        toks, times = toks[:-2], int(toks[-1])
                    for _ in range(times):
                        for tok in toks:
                            spec["seqs"][name].append(parse_token(tok, step))
                else:
                    raise RecipeError(f"unknown command '{cmd}' (expected rate, layer, master, tempo, voice or seq)")
            except (IndexError, ValueError) as e:
                raise RecipeError(f"{where}: malformed '{cmd}' line ({e})")
            except RecipeError as e:
                raise RecipeError(f"{where}: {e}")
    if not spec["layers"] and not spec["order"]:
        raise RecipeError(f"{path}: no 'layer' or 'voice' lines: nothing to synthesize")
    return spec


def parse_token(tok, step):
    mult = 1
    if "*" in tok:
        tok, k = tok.split("*", 1)
        mult = int(k)
    if tok == ".":
        return (None, step * mult)
    if tok == "x":
        return ("A4", step * mult)
    if not NOTE_RE.match(tok):
        raise RecipeError(f"bad note token '{tok}' (expected a note like C#3, 'x' or '.')")
    return (tok, step * mult)


def sox(args):
    r = subprocess.run(["sox", "-R", "-V1"] + args, capture_output=True, text=True)
    if r.returncode != 0:
        raise RecipeError("sox " + " ".join(args) + " failed: " + r.stderr.strip())


def render(spec, out):
    rate = str(spec["rate"])
    tmp = tempfile.mkdtemp(prefix="fcsnd")
    try:
        fmt = ["-r", rate, "-c", "1", "-e", "floating-point", "-b", "32"]
        parts = []
        for i, (start, chain) in enumerate(spec["layers"]):
            p = os.path.join(tmp, f"layer{i}.wav")
            sox(["-n"] + fmt + [p] + chain + (["pad", f"{start:.4f}"] if start > 0 else []))
            parts.append(p)
        if spec["order"]:
            beat = 60.0 / spec["tempo"]
            cache = {}
            for vi, name in enumerate(spec["order"]):
                gain, tmpl = spec["voices"][name]
                files = []
                for note, steps in spec["seqs"][name]:
                    secs = steps * beat
                    key = (name, note, round(secs, 5))
                    if key not in cache:
                        p = os.path.join(tmp, f"v{vi}_{len(cache)}.wav")
                        if note is None:
                            sox(["-n"] + fmt + [p, "trim", "0", f"{secs:.5f}"])
                        else:
                            chain = [w.replace("{len}", f"{secs:.5f}").replace("{freq}", note) for w in tmpl]
                            sox(["-n"] + fmt + [p] + chain +
                                ["pad", "0", f"{secs:.5f}", "trim", "0", f"{secs:.5f}",
                                 "fade", "t", "0.002", f"{secs:.5f}", f"{min(0.02, secs / 4):.5f}"])
                        cache[key] = p
                    files.append(cache[key])
                if not files:
                    continue
                line = os.path.join(tmp, f"voice{vi}.wav")
                # Listing several inputs without -m makes sox concatenate them.
                sox(files + [line, "gain", f"{gain}"])
                parts.append(line)
        if len(parts) == 1:
            inputs = parts
        else:
            # sox scales each input by 1/n so the sum cannot clip; the master
            # chain (normally 'norm') brings the level back up.
            inputs = ["-m"] + parts
        mixed = os.path.join(tmp, "mix.wav")
        sox(inputs + ["-e", "floating-point", "-b", "32", mixed])
        tmp_out = out + ".tmp.wav"
        sox([mixed, "-r", rate, "-c", "1", "-e", "signed-integer", "-b", "16", tmp_out] + spec["master"])
        os.replace(tmp_out, out)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        render(parse(sys.argv[1]), sys.argv[2])
    except RecipeError as e:
        print(f"synth_sound: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
