#!/usr/bin/env python3
"""Store faults on a real data directory, each checked with an independent reader.

Every case starts from a returning player's profile (city 21, 54321 coins)
written by this script with Python's sqlite3 and `openssl enc -des-cbc` (not
by the game), lets the game read it once as a returning player does, applies
one fault, runs the real game binary headless, and then reads the store again
with sqlite3 + openssl. A case passes when the profile is intact, or when
`--restore-backup` brings it back, when no value was written over one the game
had not read, and when the player notice appeared where it should.

  tests/profile/store_faults.py --bin build/asan/feral-cities [--only NAME] [--kills N] [--keep]

--kills N runs the boot-kill round instead: N SIGKILLs at random moments of
the first second(s) of boot, before and after the profile is read; the
returning profile must never be replaced. Cases that need mounting (disk
full, read-only directory or file) are skipped with a message where this
process cannot mount; without openssl or sqlite3 everything is skipped.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CFG = json.load(open(os.path.join(ROOT, "assets", "config", "profile.json")))
KEY_HEX = CFG["desKey"].encode().hex()
IV_HEX = CFG["desIv"]
STORE_KEY = "ACTORP_1_0_1"
CITY, COIN = 21, 54321
SKIP = 77  # ctest's skip code (SKIP_RETURN_CODE)
BOOT_FRAMES = 200  # past the 2.5 s logo period (137.5 frames at 1/55 s), where the profile is read
ENV = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy",
           ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "detect_leaks=0"))


class Skip(Exception):
    pass


# --- the independent reader and writer -------------------------------------------------

def openssl(args, data):
    p = subprocess.run(["openssl", "enc", "-des-cbc", "-provider", "legacy", "-provider", "default",
                        "-K", KEY_HEX, "-iv", IV_HEX, "-base64", "-A"] + args,
                       input=data, capture_output=True)
    if p.returncode != 0:
        raise ValueError(p.stderr.decode(errors="replace").strip())
    return p.stdout


def encode(profile):
    return openssl(["-e"], json.dumps(profile, separators=(",", ":")).encode()).decode()


def decode(value):
    return json.loads(openssl(["-d"], value.encode()).decode("utf-8"))


def profile(city=CITY, coin=COIN):
    hero = lambda i: {"id": i, "s1": 1, "s2": 2, "s3": 0, "s4": 0, "s5": 0}
    return {"lan": 2, "mapH": 1, "coin": coin, "diamond": 7, "p": True, "sh": False, "rt": False, "stn": 5,
            "city": city, "isNew": False, "storyList": [1, 2], "crList": [1], "cm": 1,
            "hero": hero(2), "gun": hero(3), "pet": hero(2)}


def write_store(path, rows, schema="CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, "
                                   "updated INTEGER NOT NULL DEFAULT 0)"):
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute(schema)
    db.execute("PRAGMA user_version=2")
    for key, value, updated in rows:
        db.execute("INSERT INTO prefs(key,value,updated) VALUES(?,?,?)", (key, value, updated))
    db.commit()
    db.close()


def read_store(data):
    """{key: [values]} of the store, read on a copy (never in place); None when it does not open."""
    src = os.path.join(data, "prefs.db")
    if not os.path.exists(src):
        return None
    tmp = tempfile.mkdtemp(prefix="fc-reader-")
    try:
        for sfx in ("", "-wal"):
            if os.path.exists(src + sfx):
                shutil.copyfile(src + sfx, os.path.join(tmp, "prefs.db" + sfx))
        db = sqlite3.connect(os.path.join(tmp, "prefs.db"))
        rows = {}
        for k, v in db.execute("SELECT key, value FROM prefs NOT INDEXED"):
            rows.setdefault(k, []).append(v)
        db.close()
        return rows
    except sqlite3.DatabaseError:
        return None
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def stored_profile(data):
    rows = read_store(data)
    if rows is None:
        return None, "store does not open"
    for k, vs in rows.items():
        if len(vs) > 1:
            return None, "two rows for key %s" % k
    if STORE_KEY not in rows:
        return None, "no profile stored"
    try:
        return decode(rows[STORE_KEY][0]), ""
    except Exception as e:  # noqa: BLE001 - any failure to read it is the finding
        return None, "profile does not decode: %s" % e


# --- the game -----------------------------------------------------------------------------

class Game:
    def __init__(self, binary, data, frames=BOOT_FRAMES, extra=()):
        self.lines = []
        self.proc = subprocess.Popen([binary, "--headless", "--no-analytics", "--seed", "7", "--data-dir", data,
                                      "--frames", str(frames)] + list(extra),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV, text=True,
                                     errors="replace")
        self.started = time.monotonic()
        self.out = []
        self.t1 = threading.Thread(target=self._pump, args=(self.proc.stderr, self.lines), daemon=True)
        self.t2 = threading.Thread(target=self._pump, args=(self.proc.stdout, self.out), daemon=True)
        self.t1.start()
        self.t2.start()

    @staticmethod
    def _pump(stream, sink):
        for line in stream:
            sink.append(line.rstrip("\n"))

    def wait_for(self, text, timeout=60):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if any(text in l for l in self.lines):
                return True
            if self.proc.poll() is not None:
                time.sleep(0.05)
                return any(text in l for l in self.lines)
            time.sleep(0.01)
        return False

    def finish(self, timeout=120):
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            rc = self.proc.wait()
        self.t1.join(5)
        self.t2.join(5)
        return rc

    def log(self):
        return "\n".join(self.lines + self.out)

    def has(self, text):
        return text in self.log()


def run(binary, data, frames=BOOT_FRAMES, extra=()):
    g = Game(binary, data, frames, extra)
    g.rc = g.finish()
    return g


def tool(binary, data, *args):
    return subprocess.run([binary, "--data-dir", data] + list(args), capture_output=True, text=True, env=ENV)


# --- mounting -----------------------------------------------------------------------------

def can_mount():
    probe = tempfile.mkdtemp(prefix="fc-mount-probe-")
    try:
        ok = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", probe],
                            capture_output=True).returncode == 0
        if ok:
            subprocess.run(["umount", probe], capture_output=True)
        return ok
    except FileNotFoundError:
        return False
    finally:
        os.rmdir(probe)


def mount(*args):
    p = subprocess.run(["mount"] + list(args), capture_output=True, text=True)
    if p.returncode != 0:
        raise Skip("cannot mount (%s)" % p.stderr.strip())


def umount(path):
    subprocess.run(["umount", "-l", path], capture_output=True)


# --- one case -------------------------------------------------------------------------------

class Case:
    def __init__(self, binary, work, name):
        self.binary = binary
        self.name = name
        self.root = os.path.join(work, name)
        self.data = os.path.join(self.root, "data")
        os.makedirs(self.data)
        self.db = os.path.join(self.data, "prefs.db")
        self.notes = []

    def returning_player(self, boot=True):
        """A stored profile the game has read once (as after earlier sessions)."""
        write_store(self.db, [(STORE_KEY, encode(profile()), int(time.time()) - 3600)])
        self.original = read_store(self.data)[STORE_KEY][0]
        if boot:
            g = run(self.binary, self.data)
            self.expect(g.rc == 0, "first session ended with %s:\n%s" % (g.rc, g.log()[-2000:]))
            self.intact("after the first session")
            self.original = read_store(self.data)[STORE_KEY][0]

    def expect(self, cond, what):
        if not cond:
            raise AssertionError(what)

    def intact(self, when, restorable=False):
        p, why = stored_profile(self.data)
        if p and p.get("city") == CITY and p.get("coin") == COIN:
            return
        if restorable:
            listing = tool(self.binary, self.data, "--list-backups").stdout
            for line in listing.splitlines():
                parts = line.split()
                if "city %d, %d coins" % (CITY, COIN) in line:
                    r = tool(self.binary, self.data, "--restore-backup", parts[0])
                    self.expect(r.returncode == 0, "--restore-backup %s failed: %s" % (parts[0], r.stderr))
                    p, why = stored_profile(self.data)
                    if p and p.get("city") == CITY and p.get("coin") == COIN:
                        self.notes.append("restored with --restore-backup " + parts[0])
                        return
            raise AssertionError("%s: profile lost (%s; stored %s) and no backup brings it back:\n%s"
                                 % (when, why, p and (p.get("city"), p.get("coin")), listing))
        raise AssertionError("%s: profile not intact (%s; stored %s)" % (when, why, p and (p.get("city"), p.get("coin"))))

    def unchanged(self, when):
        rows = read_store(self.data)
        self.expect(rows is not None and rows.get(STORE_KEY) == [self.original],
                    "%s: the stored value was written over" % when)


def damage_at(path, offset, n=512, seed=1):
    rnd = random.Random(seed)
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(bytes(rnd.randrange(256) for _ in range(n)))


# --- the cases ----------------------------------------------------------------------------------

def quit_at_frames(frames):
    def case(c):
        c.returning_player()
        g = run(c.binary, c.data, frames=frames)
        c.expect(g.rc == 0, "exit %s" % g.rc)
        if frames < 138:
            c.unchanged("quit at frame %d" % frames)
            c.expect(g.has("nothing written at exit"), "no log line about the skipped exit save")
        c.intact("after the quit")
        g = run(c.binary, c.data)
        c.expect("city=%d" % CITY in g.log(), "the next start does not play the stored profile")
    return case


def sigterm_at(seconds):
    def case(c):
        c.returning_player()
        # Far more frames than the run could play in the bound below: only the signal ends it.
        g = Game(c.binary, c.data, frames=10000000)
        time.sleep(seconds)
        t = time.monotonic()
        g.proc.send_signal(signal.SIGTERM)
        rc = g.finish(30)
        took = time.monotonic() - t
        # -SIGTERM: the signal came before the process had reached its handler (a loaded
        # machine); nothing can have been written then, which intact() below checks.
        c.expect(rc in (0, 128 + signal.SIGTERM, -signal.SIGTERM), "exit %s after SIGTERM" % rc)
        # The handler ends the run at the next frame; the bound only catches a game that ignores
        # the signal, with room for a loaded machine that keeps the process off its core.
        c.expect(took < 10, "SIGTERM honoured only after %.2f s" % took)
        c.notes.append("ended %.2f s after SIGTERM" % took)
        c.intact("after SIGTERM")
    return case


def locked(seconds):
    def case(c):
        c.returning_player()
        # In log mode only a connection in exclusive locking mode keeps readers out.
        locker = sqlite3.connect(c.db, timeout=0, isolation_level=None)
        locker.execute("PRAGMA locking_mode=EXCLUSIVE")
        locker.execute("BEGIN EXCLUSIVE")
        locker.execute("UPDATE prefs SET updated=updated WHERE 0")
        g = Game(c.binary, c.data, frames=100000)
        saw = g.wait_for("the store does not answer", 60)
        time.sleep(seconds)
        locker.execute("ROLLBACK")
        locker.close()  # the exclusive lock ends with the connection
        # Playing on until a save gets through (the retries back off from 0.5 s).
        g.wait_for("PROFILE: profile saved again" if seconds >= 1 else "the store answered after", 30)
        g.proc.send_signal(signal.SIGTERM)
        rc = g.finish()
        c.expect(saw, "the game never found the store locked:\n" + g.log()[-1500:])
        c.expect(rc == 0, "exit %s" % rc)
        if seconds < 1:
            c.expect(g.has("the store answered after"), "no retry read the store")
            c.expect(not g.has("POPUP: notice: stored profile not read"), "a notice for a store that answered")
            c.intact("after the lock")
        else:
            # Told at once that the progress is not lost, then how to get it back.
            c.expect(g.has("POPUP: notice: stored profile not read: Your saved game cannot be read right now."),
                     "no notice while the store does not answer")
            c.expect(g.has("POPUP: notice: stored profile kept as backup"), "no notice to the player")
            c.expect(g.has("It was kept as a backup; to get it back, quit and run: feral-cities --restore-backup "
                           + STORE_KEY + ".unreadable."), "the notice does not show the way back")
            c.intact("after the lock", restorable=True)
    return case


def disk_full(c):
    c.returning_player()
    saved = os.path.join(c.root, "saved")
    shutil.copytree(c.data, saved)
    shutil.rmtree(c.data)
    os.makedirs(c.data)
    mount("-t", "tmpfs", "-o", "size=256k", "tmpfs", c.data)
    try:
        for f in os.listdir(saved):
            shutil.copy(os.path.join(saved, f), c.data)
        filler = os.path.join(c.data, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        os.close(fd)
        g = Game(c.binary, c.data, frames=400)
        saw = g.wait_for("the store does not answer", 60)
        time.sleep(0.2)
        os.remove(filler)
        rc = g.finish()
        c.expect(rc == 0, "exit %s:\n%s" % (rc, g.log()[-1500:]))
        if not saw:
            c.notes.append("the full disk did not stop the read (the store needed no new space)")
        c.intact("after the full disk", restorable=True)
    finally:
        keep = os.path.join(c.root, "after")
        shutil.copytree(c.data, keep)
        umount(c.data)
        shutil.rmtree(c.data)
        shutil.copytree(keep, c.data)


def damaged(fault, restorable=False, notice=None, detected=True):
    def case(c):
        c.returning_player()
        fault(c)
        g = run(c.binary, c.data)
        c.expect(g.rc == 0, "exit %s:\n%s" % (g.rc, g.log()[-1500:]))
        found = g.has("PREFS: error: store") and g.has("is damaged; kept it as")
        # Bytes that land in a page's unused space harm nothing and are not found.
        c.expect(found or not detected, "damage not detected:\n" + g.log()[-1500:])
        if not found:
            c.notes.append("the damage hit no data (not detected, nothing lost)")
        elif g.has("playing the copy kept in"):
            c.notes.append("row lost; played the copy kept at the last exit")
        elif g.has("read page by page"):
            c.notes.append("rows read page by page")
        else:
            c.notes.append("rows read through the library")
        c.expect(not found or any(n.startswith("prefs.db.corrupt.") for n in os.listdir(c.data)),
                 "no copy of the damaged file")
        if notice:
            c.expect(g.has(notice), "no player notice '%s'" % notice)
        c.intact("after the damage", restorable=restorable)
        g = run(c.binary, c.data)
        c.expect(not g.has("is damaged"), "the rebuilt store is damaged again")
        c.intact("after a second session", restorable=False)
    return case


def page(n):
    return lambda c: damage_at(c.db, 4096 * (n - 1) + (100 if n == 1 else 0), 4096 - (100 if n == 1 else 0), seed=n)


def mid_file(c):
    size = os.path.getsize(c.db)
    damage_at(c.db, size // 2, 1024, seed=9)


def truncated(c):
    with open(c.db, "r+b") as f:
        f.truncate(4096)


def missing_table(c):
    db = sqlite3.connect(c.db)
    db.execute("DROP TABLE prefs")
    db.commit()
    db.close()


def other_schema(c):
    os.remove(c.db)
    db = sqlite3.connect(c.db)
    db.execute("CREATE TABLE settings(name TEXT, data BLOB)")
    db.execute("INSERT INTO settings VALUES('volume', x'01')")
    db.execute("PRAGMA user_version=2")
    db.commit()
    db.close()


def value_bytes(c):
    """Bytes inside the stored value change; every page stays well formed."""
    c.returning_player()
    raw = open(c.db, "rb").read()
    at = raw.find(c.original[40:80].encode())
    c.expect(at > 0, "the stored value is not in the file")
    with open(c.db, "r+b") as f:
        f.seek(at)
        f.write(b"QUJD" * 8)
    g = run(c.binary, c.data)
    c.expect(g.rc == 0 and g.has("does not decode") and g.has("playing the copy kept in"),
             "the damaged value did not give way to the copy:\n" + g.log()[-1500:])
    c.expect(g.has("POPUP: notice: stored profile kept as backup 'profile.last-good'"), "no notice to the player")
    c.intact("after the damaged value")


def duplicate_rows(c):
    c.returning_player()
    os.remove(c.db)
    write_store(c.db, [(STORE_KEY, encode(profile(city=3, coin=300)), int(time.time()) - 7200),
                       (STORE_KEY, c.original, int(time.time()) - 3600)],
                schema="CREATE TABLE prefs(key TEXT NOT NULL, value TEXT NOT NULL, updated INTEGER NOT NULL DEFAULT 0)")
    g = run(c.binary, c.data)
    c.expect(g.rc == 0 and g.has("is damaged; kept it as"), "duplicate keys not found:\n" + g.log()[-1500:])
    c.intact("after the duplicate rows")
    rows = read_store(c.data)
    dups = [k for k in rows if ".duplicate." in k]
    c.expect(len(dups) == 1 and decode(rows[dups[0]][0])["city"] == 3, "the other row is not kept: %s" % list(rows))


def long_path(n):
    def case(c):
        d = c.root
        while len(d) < n:
            d = os.path.join(d, "d" * min(200, n - len(d) - 1 if n - len(d) > 1 else 1))
        os.makedirs(d, exist_ok=True)
        g = run(c.binary, d, frames=10)
        c.expect(g.rc == 1 and g.has("data directory path is"), "no clear refusal (exit %s):\n%s" % (g.rc, g.log()[-800:]))
        c.expect(not os.path.exists(os.path.join(d, "prefs.db")), "a store was made anyway")
        c.notes.append("refused: " + next(l for l in g.lines if "data directory path" in l)[:90] + "...")
    return case


class ReadOnly:
    """`path` read-only for the game: a read-only bind mount, or (not root) its mode bits."""

    def __init__(self, path):
        self.path = path

    def __enter__(self):
        if os.geteuid() != 0:
            self.mode = os.stat(self.path).st_mode
            os.chmod(self.path, self.mode & ~0o222)
            return self
        mount("--bind", self.path, self.path)
        try:
            mount("-o", "remount,bind,ro", self.path)
        except Skip:
            umount(self.path)
            raise
        return self

    def __exit__(self, *exc):
        if os.geteuid() != 0:
            os.chmod(self.path, self.mode)
        else:
            umount(self.path)


def read_only_dir(c):
    c.returning_player()
    with ReadOnly(c.data):
        g = run(c.binary, c.data, frames=400)
        c.expect(g.rc == 0, "exit %s:\n%s" % (g.rc, g.log()[-1500:]))
        c.expect("city=%d" % CITY in g.log() and "coins=%d" % COIN in g.log(), "the stored profile is not played")
        c.expect(g.has("POPUP: notice: progress cannot be saved: "), "no notice that saving is impossible")
    c.unchanged("after the read-only session")


def read_only_file(c):
    c.returning_player()
    with ReadOnly(c.db):
        g = run(c.binary, c.data, frames=400)
        c.expect(g.rc == 0, "exit %s:\n%s" % (g.rc, g.log()[-1500:]))
        c.expect("city=%d" % CITY in g.log(), "the stored profile is not played")
        c.expect(g.has("POPUP: notice: progress cannot be saved"), "no notice that saving is impossible")
    c.unchanged("after the read-only session")


def second_instance(c):
    c.returning_player()
    first = Game(c.binary, c.data, frames=100000)
    c.expect(first.wait_for("APP: seed", 60), "the first instance did not start")
    second = run(c.binary, c.data, frames=400)
    first.proc.send_signal(signal.SIGTERM)
    first.finish()
    c.expect(second.rc == 1 and second.has("another copy of the game is using the data directory"),
             "the second instance was not refused (exit %s):\n%s" % (second.rc, second.log()[-800:]))
    c.intact("after two instances")


def huge_value(c):
    c.returning_player(boot=False)
    db = sqlite3.connect(c.db)
    db.execute("UPDATE prefs SET value=? WHERE key=?", ("A" * (100 << 20), STORE_KEY))
    db.commit()
    db.close()
    t = time.monotonic()
    g = run(c.binary, c.data)
    took = time.monotonic() - t
    c.expect(g.rc == 0 and g.has("not decoded, kept it under"), "the large value was not kept aside:\n" + g.log()[-1500:])
    c.expect(g.has("POPUP: notice: stored profile kept as backup"), "no notice to the player")
    rows = read_store(c.data)
    kept = [k for k in rows if k.startswith(STORE_KEY + ".unreadable.")]
    c.expect(len(kept) == 1 and len(rows[kept[0]][0]) == 100 << 20, "the 100 MB value is not kept whole")
    c.notes.append("session with the 100 MB value took %.1f s" % took)


def steal_focus(binary, data, frames):
    """Inside Xvfb: starts the desktop game, gives its window the focus, then
    takes it away (to a window of our own) while the logo shows. Returns the game."""
    import ctypes
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [ctypes.c_uint] + [ctypes.c_ulong] * 2
    x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XFree.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(None)
    if not d:
        raise Skip("no X display")
    root = x.XDefaultRootWindow(d)

    def top_windows():
        r, p, kids, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.XQueryTree(d, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n))
        out = [kids[i] for i in range(n.value)]
        if kids:
            x.XFree(kids)
        return out

    ours = x.XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0)
    x.XMapWindow(d, ours)
    x.XSync(d, 0)
    before = set(top_windows())
    env = dict(ENV)
    env.pop("SDL_VIDEODRIVER", None)
    # The desktop's system libraries (D-Bus, the GL driver) keep allocations to the end.
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    g = Game.__new__(Game)
    g.lines, g.out = [], []
    g.proc = subprocess.Popen([binary, "--no-analytics", "--seed", "7", "--data-dir", data, "--frames", str(frames)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True, errors="replace")
    g.t1 = threading.Thread(target=Game._pump, args=(g.proc.stderr, g.lines), daemon=True)
    g.t2 = threading.Thread(target=Game._pump, args=(g.proc.stdout, g.out), daemon=True)
    g.t1.start()
    g.t2.start()
    if not g.wait_for("ROOT: Game starting", 60):
        g.finish()
        raise AssertionError("the desktop game did not start:\n" + g.log()[-1500:])
    for _ in range(3):  # give the game's window the focus, then take it away
        for w in set(top_windows()) - before:
            x.XSetInputFocus(d, w, 1, 0)
        x.XSync(d, 0)
        time.sleep(0.1)
        x.XSetInputFocus(d, ours, 1, 0)
        x.XSync(d, 0)
        time.sleep(0.1)
        if g.has("focus lost"):
            break
    g.rc = g.finish()
    return g


def focus_loss_before_load(c):
    if shutil.which("xvfb-run") is None:
        raise Skip("xvfb-run is not installed")
    c.returning_player()
    # The desktop paces frames at 55 per second: 100 frames end inside the 2.5 s logo period.
    p = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", sys.executable, os.path.abspath(__file__),
                        "--bin", c.binary, "--focus-steal", c.data, "--focus-frames", "100"],
                       capture_output=True, text=True, env=ENV, timeout=120)
    c.expect(p.returncode == 0, "the desktop run failed (%s):\n%s%s" % (p.returncode, p.stdout[-1500:], p.stderr[-500:]))
    c.expect("APP: focus lost before the profile was read; nothing written" in p.stdout,
             "the window never lost the focus before the read:\n" + p.stdout[-1500:])
    c.unchanged("after the focus loss")
    c.intact("after the focus loss")


def clamped_city(city, want):
    def case(c):
        write_store(c.db, [(STORE_KEY, encode(profile(city=city)), 0)])
        g = run(c.binary, c.data)
        c.expect(g.rc == 0 and g.has("stored city %d is outside 1..45; using %d" % (city, want)),
                 "city not clamped:\n" + g.log()[-1500:])
        p, why = stored_profile(c.data)
        c.expect(p and p["city"] == want and p["coin"] == COIN, "stored after the session: %s %s" % (p, why))
    return case


def integrity(data):
    """PRAGMA integrity_check of a copy of the store (and its log): "ok" or what it found."""
    tmp = tempfile.mkdtemp(prefix="fc-check-")
    try:
        for sfx in ("", "-wal"):
            if os.path.exists(os.path.join(data, "prefs.db" + sfx)):
                shutil.copyfile(os.path.join(data, "prefs.db" + sfx), os.path.join(tmp, "prefs.db" + sfx))
        db = sqlite3.connect(os.path.join(tmp, "prefs.db"))
        found = "; ".join(r[0] for r in db.execute("PRAGMA integrity_check"))
        db.close()
        return found
    except sqlite3.DatabaseError as e:
        return str(e)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def summary_of(g):
    """The profile the game held at exit, from its closing HEADLESS line."""
    for line in reversed(g.out):
        if line.startswith("HEADLESS: "):
            return dict(kv.split("=", 1) for kv in line.split("profile: ", 1)[1].split())
    return None


def exit_saves_last_state(stop):
    """The automatic player plays (saving every few frames, each write on the writer
    thread); the game is stopped mid-play by `stop`; what is stored is exactly the
    profile the game held when it ended: the exit waited for the last write."""
    def case(c):
        c.returning_player()
        g = Game(c.binary, c.data, frames=100000 if stop else 2500, extra=["--autoplay"])
        if stop:
            c.expect(g.wait_for("PROFILE: stored profile read", 60), "the profile was never read:\n" + g.log()[-1500:])
            time.sleep(1.5)
            g.proc.send_signal(stop)
        rc = g.finish(60)
        # 3: the automatic player stopped before its goal (the whole campaign), as here it must.
        c.expect(rc in (0, 3), "exit %s:\n%s" % (rc, g.log()[-1500:]))
        held = summary_of(g)
        c.expect(held is not None, "no closing line:\n" + g.log()[-1500:])
        p, why = stored_profile(c.data)
        c.expect(p is not None, "after the exit: " + why)
        for field in ("coin", "diamond", "city", "stn"):
            want = int(held["coins" if field == "coin" else "diamonds" if field == "diamond" else
                            "potions" if field == "stn" else field])
            c.expect(p.get(field) == want, "stored %s %s, but the game ended holding %s" % (field, p.get(field), want))
        c.expect(integrity(c.data) == "ok", "store damaged: " + integrity(c.data))
        c.notes.append("stored = held at exit (city %s, %s coins)" % (held["city"], held["coins"]))
    return case


def kills_during_play(kills, seed=20261225):
    """SIGKILL while the automatic player plays and saves: the store always opens clean,
    holds one profile that decodes, and progress never goes back."""
    def case(c):
        rnd = random.Random(seed)
        c.returning_player()
        city, values = CITY, set()
        for k in range(kills):
            g = Game(c.binary, c.data, frames=100000, extra=["--autoplay"])
            c.expect(g.wait_for("PROFILE: stored profile read", 60), "kill %d: the profile was never read" % k)
            delay = rnd.uniform(0.05, 1.5)
            time.sleep(delay)
            g.proc.kill()
            g.finish()
            found = integrity(c.data)
            c.expect(found == "ok", "kill %d at %.2f s after the read: store damaged: %s" % (k, delay, found))
            p, why = stored_profile(c.data)
            c.expect(p is not None, "kill %d at %.2f s after the read: %s" % (k, delay, why))
            c.expect(p["city"] >= city, "kill %d: city went back from %d to %d" % (k, city, p["city"]))
            city = p["city"]
            values.add(read_store(c.data)[STORE_KEY][0])
            c.expect(not any(n.startswith("prefs.db.corrupt.") or ".unreadable." in n for n in os.listdir(c.data)),
                     "kill %d left a damaged store" % k)
        c.expect(len(values) > 1, "no write landed between the kills (the profile never changed)")
        c.notes.append("%d kills, %d different stored profiles, city %d" % (kills, len(values), city))
    return case


CASES = [
    ("quit-frame-0", quit_at_frames(0), False), ("quit-frame-50", quit_at_frames(50), False),
    ("quit-frame-137", quit_at_frames(137), False),
    ("sigterm-0.5s", sigterm_at(0.5), False), ("sigterm-1.2s", sigterm_at(1.2), False),
    ("sigterm-2.4s", sigterm_at(2.4), False),
    ("lock-0.4s", locked(0.4), False), ("lock-3s", locked(3), False),
    ("disk-full-at-boot", disk_full, True),
    ("random-page-1", damaged(page(1)), False),
    ("random-page-2", damaged(page(2), notice="POPUP: notice: stored profile kept as backup"), False),
    ("random-page-3", damaged(page(3)), False), ("random-mid-file", damaged(mid_file, restorable=True, detected=False), False),
    ("truncated", damaged(truncated, restorable=True), False),
    ("missing-table", damaged(missing_table, restorable=True), False),
    ("other-schema", damaged(other_schema, restorable=True), False),
    ("value-bytes-damaged", value_bytes, False), ("duplicate-key-rows", duplicate_rows, False),
    ("data-dir-600-bytes", long_path(600), False), ("data-dir-4000-bytes", long_path(4000), False),
    ("read-only-dir", read_only_dir, os.geteuid() == 0), ("read-only-file", read_only_file, os.geteuid() == 0),
    ("second-instance", second_instance, False), ("focus-loss-before-load", focus_loss_before_load, False), ("value-100MB", huge_value, False),
    ("city-minus-5", clamped_city(-5, 1), False), ("city-999", clamped_city(999, 45), False),
    ("exit-after-play", exit_saves_last_state(None), False),
    ("sigterm-in-play", exit_saves_last_state(signal.SIGTERM), False),
    ("sigint-in-play", exit_saves_last_state(signal.SIGINT), False),
    ("kills-in-play", kills_during_play(12), False),
]


def boot_kills(binary, work, kills, seed, max_s):
    """SIGKILL during boot, before and after the profile is read: it is never replaced."""
    rnd = random.Random(seed)
    c = Case(binary, work, "boot-kills")
    c.returning_player()
    # Kills must land on both sides of the read wherever the suite runs: a loaded two-core
    # machine reads the profile several times later than a quiet one, so the window is
    # stretched to twice the read's time measured here.
    g = Game(binary, c.data, frames=100000)
    if g.wait_for("PROFILE: stored profile read", timeout=60):
        max_s = max(max_s, 2 * (time.monotonic() - g.started))
    g.proc.kill()
    g.finish()
    after_read = 0
    for k in range(kills):
        g = Game(binary, c.data, frames=100000)
        delay = rnd.uniform(0, max_s)
        time.sleep(delay)
        g.proc.kill()
        g.finish()
        after_read += g.has("PROFILE: stored profile read")
        p, why = stored_profile(c.data)
        if not (p and p.get("city") == CITY and p.get("coin") == COIN):
            raise AssertionError("kill %d at %.3f s: the returning profile was replaced (%s):\n%s"
                                 % (k, delay, why, g.log()[-1500:]))
        if any(n.startswith("prefs.db.corrupt.") or ".unreadable." in n for n in os.listdir(c.data)):
            raise AssertionError("kill %d at %.3f s left a damaged store" % (k, delay))
    if kills >= 10 and not 0 < after_read < kills:
        raise AssertionError("the kills did not land both before and after the read (%d of %d after)"
                             % (after_read, kills))
    return after_read


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--only", default="")
    ap.add_argument("--kills", type=int, default=0)
    ap.add_argument("--max-s", type=float, default=0.4, help="boot kills land in 0..this many seconds")
    ap.add_argument("--seed", type=int, default=20261225)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--focus-steal", default="", help=argparse.SUPPRESS)  # inside Xvfb, for the focus case
    ap.add_argument("--focus-frames", type=int, default=100, help=argparse.SUPPRESS)
    a = ap.parse_args()
    # The mount cases run in a mount namespace of their own where one can be
    # made, so a mount left behind by a failed case goes away with the run.
    if (not a.focus_steal and not os.environ.get("FC_STORE_FAULTS_NS") and shutil.which("unshare")
            and subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode == 0):
        os.environ["FC_STORE_FAULTS_NS"] = "1"
        os.execvp("unshare", ["unshare", "-m", "--propagation", "private", sys.executable, os.path.abspath(__file__)]
                  + sys.argv[1:])
    if a.focus_steal:
        g = steal_focus(a.bin, a.focus_steal, a.focus_frames)
        print(g.log())
        return g.rc
    if shutil.which("openssl") is None:
        print("store_faults: SKIPPED: openssl is not installed (the independent reader needs it)")
        return SKIP
    try:
        openssl(["-d"], encode(profile()).encode())
    except ValueError as e:
        print("store_faults: SKIPPED: openssl cannot use DES (%s)" % e)
        return SKIP
    work = tempfile.mkdtemp(prefix="fc-store-faults-")
    try:
        if a.kills:
            t = time.monotonic()
            n = boot_kills(a.bin, work, a.kills, a.seed, a.max_s)
            print("store_faults: %d SIGKILLs during boot in %.0f s (%d after the profile was read): "
                  "the returning profile was never replaced" % (a.kills, time.monotonic() - t, n))
            return 0
        mounting = can_mount()
        chosen = [c for c in CASES if not a.only or c[0] in a.only.split(",")]

        def one(entry):
            name, fn, needs_mount = entry
            if needs_mount and not mounting:
                return name, "SKIPPED", "this process cannot mount a file system", 0
            c = Case(a.bin, work, name)
            t = time.monotonic()
            try:
                fn(c)
                return name, "ok", "; ".join(c.notes), time.monotonic() - t
            except Skip as e:
                return name, "SKIPPED", str(e), time.monotonic() - t
            except Exception as e:  # noqa: BLE001 - reported per case
                return name, "FAILED", "%s: %s" % (type(e).__name__, e), time.monotonic() - t

        failed = 0
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            for name, result, note, took in pool.map(one, chosen):
                failed += result == "FAILED"
                print("store_faults: %-20s %-7s %5.1f s  %s" % (name, result, took, note))
        print("store_faults: %d of %d cases failed" % (failed, len(chosen)))
        return 1 if failed else 0
    finally:
        if a.keep:
            print("store_faults: kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
