// The page side of the web platform, run before the game's main: the data
// folder /data lives in IndexedDB (read in before main, written back after
// every store flush), and the page's hide events reach the game.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('fc-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('WEB: warning: the saved data could not be read from IndexedDB: ' + err);
    // The files read in are the database's: only changes need writing back.
    var files = fcLocalFiles();
    Object.keys(files).forEach(function (p) { fcStore.written[p] = files[p].mtime.getTime(); });
    removeRunDependency('fc-data');
  });
});

// The game's data packages (packs.json beside the page, made by
// tools/web_packs.py): the base package (boot, tables, UI, sounds, the hall)
// is read in before main; the others when the game first asks (the scenes of
// a chapter, the CJK font). A fetch is tried TRIES times, then reported failed
// until retried. Files of a listed package appear empty from the start, so
// the tables' check at boot finds every city; a scene load waits for its
// package (World), and the loading screen shows the bytes received.
var fcPacks = Module.fcPacks = (function () {
  var TRIES = 3, WAIT_MS = [0, 800, 2400];
  var manifest = null, state = {}, listedFiles = {};
  function note(name, s) { if (Module.fcPackProgress) Module.fcPackProgress(name, s); }
  function record(name) {
    if (!state[name]) {
      var p = manifest.packs[name];
      state[name] = { name: name, ready: false, failed: false, started: false, received: 0,
                      total: p.bytes, error: '', tries: 0 };
    }
    return state[name];
  }
  function mkdirs(path) {
    var dir = path.substring(0, path.lastIndexOf('/'));
    if (dir) FS.mkdirTree(dir);
  }
  function install(name, bytes) {
    manifest.packs[name].files.forEach(function (f) {
      mkdirs(f[0]);
      FS.writeFile(f[0], bytes.subarray(f[1], f[1] + f[2]));
    });
  }
  function sleep(ms) { return new Promise(function (ok) { setTimeout(ok, ms); }); }
  // Reads the response into one buffer of the package's size, counting bytes.
  function receive(res, s) {
    if (!res.ok) throw new Error('HTTP ' + res.status);
    var buf = new Uint8Array(s.total), at = 0;
    if (!res.body || !res.body.getReader) {
      return res.arrayBuffer().then(function (b) { buf = new Uint8Array(b); s.received = buf.length; return buf; });
    }
    var reader = res.body.getReader();
    function next() {
      return reader.read().then(function (r) {
        if (r.done) return buf;
        if (at + r.value.length > buf.length) throw new Error('more bytes than the package holds');
        buf.set(r.value, at);
        at += r.value.length;
        s.received = at;
        note(s.name, s);
        return next();
      });
    }
    return next();
  }
  // While a chapter plays, the next chapter's package comes in the background
  // (the player's next city is most often there), a moment after this one arrived.
  var PREFETCH_AFTER_MS = 1000;
  function prefetchAfter(name) {
    var m = /^chapter(\d+)$/.exec(name);
    var next = m && 'chapter' + (Number(m[1]) + 1);
    if (!next || !manifest.packs[next] || record(next).started) return;
    setTimeout(function () { if (!record(next).started) download(next, true); }, PREFETCH_AFTER_MS);
  }
  // `prefetch`: asked for ahead of need; if it fails, nothing is reported and the
  // package is fetched afresh when the game asks for it.
  function download(name, prefetch) {
    var s = record(name), p = manifest.packs[name];
    s.started = true;
    s.failed = false;
    function attempt() {
      s.tries++;
      s.received = 0;
      note(name, s);
      return fetch(p.file, { cache: 'no-cache' }).then(function (res) { return receive(res, s); }).then(function (buf) {
        if (buf.length !== p.bytes) throw new Error('only ' + buf.length + ' of ' + p.bytes + ' bytes arrived');
        install(name, buf);
        s.ready = true;
        s.received = s.total;
        console.log('WEB: package ' + name + ' in (' + p.bytes + ' bytes, try ' + s.tries + (prefetch ? ', ahead of need' : '') + ')');
        note(name, s);
        if (!prefetch) prefetchAfter(name);  // one chapter ahead, not the whole game
      }).catch(function (e) {
        s.error = String((e && e.message) || e);
        var left = TRIES - ((s.tries - 1) % TRIES) - 1;
        console.warn('WEB: warning: package ' + name + ' could not be fetched (' + s.error + ')' +
                     (left ? '; trying again' : prefetch ? '; fetched again when needed' : '; giving up until retried'));
        if (!left && prefetch) {
          s.started = false;
          s.received = 0;
          return;
        }
        if (!left) {
          s.failed = true;
          note(name, s);
          return;
        }
        return sleep(WAIT_MS[TRIES - left]).then(attempt);
      });
    }
    return (s.promise = attempt());
  }
  return {
    // Reads the manifest and lists the listed packages' files.
    start: function () {
      var tries = 0;
      function load() {
        tries++;
        return fetch('packs.json', { cache: 'no-cache' }).then(function (r) {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.json();
        }).catch(function (e) {
          if (tries >= TRIES) throw e;
          return sleep(WAIT_MS[tries]).then(load);
        });
      }
      return load().then(function (m) {
        manifest = m;
        Object.keys(m.packs).forEach(function (name) {
          if (!m.packs[name].listed) return;
          m.packs[name].files.forEach(function (f) {
            mkdirs(f[0]);
            FS.writeFile(f[0], new Uint8Array(0));
            listedFiles[f[0]] = name;
          });
        });
      });
    },
    // Fetches a package not started yet; resolves once it is in or has failed its tries.
    fetch: function (name) {
      var s = record(name);
      return s.started ? s.promise : download(name);
    },
    ofScene: function (scene) { return (manifest && manifest.scenes[scene]) || ''; },
    // The listed package a file comes in, while it has not arrived ('' once it has).
    ofFile: function (path) {
      var name = listedFiles[path];
      return name && !(state[name] && state[name].ready) ? name : '';
    },
    // The package's record (null when there is no such package); `fetch` starts it.
    status: function (name, fetch) {
      if (!manifest || !manifest.packs[name]) return null;
      var s = record(name);
      if (fetch && !s.started) download(name);
      return s;
    },
    retry: function (name) {
      var s = manifest && manifest.packs[name] && record(name);
      if (!s || !s.failed) return Promise.resolve();
      return download(name);
    },
    manifest: function () { return manifest; },
  };
})();
// The scene named by --scene NAME (or --scene=NAME) in the game's options, '' for none.
function fcStartScene(args) {
  for (var i = 0; i < args.length; i++) {
    if (args[i] === '--scene' && i + 1 < args.length) return args[i + 1];
    if (String(args[i]).indexOf('--scene=') === 0) return args[i].substring(8);
  }
  return '';
}
Module.preRun.push(function () {
  addRunDependency('fc-packs');
  // main reads the base package, and a start scene's own (--scene city07 loads
  // at boot, before a frame could wait for its package): both come first.
  var scene = fcStartScene(Module.arguments || []);
  function bootPacks() {
    var extra = fcPacks.ofScene(scene);
    return extra && extra !== 'base' ? ['base', extra] : ['base'];
  }
  // Resolves to the first boot package that failed, else to the base package's record.
  function fetchBootPacks() {
    return bootPacks().reduce(function (prev, name) {
      return prev.then(function (failed) {
        if (failed) return failed;
        var s = fcPacks.status(name, false);
        if (s.ready) return null;
        return (s.failed ? fcPacks.retry(name) : fcPacks.fetch(name)).then(function () {
          s = fcPacks.status(name, false);
          return s.ready ? null : s;
        });
      });
    }, Promise.resolve(null)).then(function (failed) { return failed || fcPacks.status('base', false); });
  }
  function started(s) {
    if (s && s.ready) removeRunDependency('fc-packs');
    else if (Module.fcPackFailed) Module.fcPackFailed(s, function () { fetchBootPacks().then(started); });
  }
  fcPacks.start().then(fetchBootPacks).then(started, function (e) {
    console.warn('WEB: warning: the package list could not be fetched: ' + e);
    if (Module.fcPackFailed) Module.fcPackFailed({ error: String(e) }, function () { location.reload(); });
  });
});

// Writing back: every file of /data whose time changed goes into one IndexedDB
// transaction issued and committed at once, in the same task as the flush that
// asked for it. (FS.syncfs(false) first reads the database back, asynchronously:
// a page closed right after a purchase would lose it.) Files gone from /data
// are deleted from the database, so a removed journal never comes back.
var fcStore = { written: {}, pending: 0, failed: false };
function fcLocalFiles() {
  var out = {};
  (function walk(dir) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name, st = FS.stat(path);
      out[path] = st;
      if (FS.isDir(st.mode)) walk(path);
    });
  })('/data');
  return out;
}
Module.fcPersist = function () {
  var db = IDBFS.dbs['/data'];
  if (!db) {  // the database never opened: nothing to write to
    if (!fcStore.failed) console.warn('WEB: warning: no IndexedDB; the profile lasts only as long as this page');
    fcStore.failed = true;
    return;
  }
  var files = fcLocalFiles(), tx, store;
  try {
    tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    store = tx.objectStore(IDBFS.DB_STORE_NAME);
  } catch (e) {
    console.warn('WEB: warning: the data could not be written to IndexedDB: ' + e);
    return;
  }
  Object.keys(files).sort().forEach(function (path) {
    var t = files[path].mtime.getTime();
    if (fcStore.written[path] === t) return;
    IDBFS.loadLocalEntry(path, function (err, entry) { if (!err) store.put(entry, path); });
    // A time of this very millisecond may hide a later write within it: write it again next time.
    fcStore.written[path] = t < Date.now() ? t : -1;
  });
  Object.keys(fcStore.written).forEach(function (path) {
    if (files[path]) return;
    store.delete(path);
    delete fcStore.written[path];
  });
  fcStore.pending++;
  tx.oncomplete = function () { fcStore.pending--; };
  tx.onabort = tx.onerror = function (e) {
    fcStore.pending--;
    fcStore.written = {};  // unknown what landed: write everything next time
    console.warn('WEB: warning: the data could not be written to IndexedDB: ' + (tx.error || e));
  };
  if (tx.commit) tx.commit();
};
// True when every write has reached IndexedDB (the tests wait for it).
Module.fcPersisted = function () { return fcStore.pending === 0; };

// SDL cancels every touch it handles; the browser makes touch listeners passive
// while the page is busy (slow frames), and then logs each cancel it ignores as
// an error. A cancel of an event that cannot be cancelled does nothing anyway.
(function () {
  var cancel = Event.prototype.preventDefault;
  Event.prototype.preventDefault = function () { if (this.cancelable) cancel.call(this); };
})();

(function () {
  function hidden() {
    if (!runtimeInitialized || !Module._fc_web_page_hidden) return;
    try { Module._fc_web_page_hidden(); } catch (e) { console.error('WEB: error: ' + e); }
  }
  window.addEventListener('pagehide', hidden);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
  });
})();
