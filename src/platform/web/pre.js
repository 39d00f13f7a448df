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
  function download(name) {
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
        console.log('WEB: package ' + name + ' in (' + p.bytes + ' bytes, try ' + s.tries + ')');
        note(name, s);
      }).catch(function (e) {
        s.error = String((e && e.message) || e);
        var left = TRIES - ((s.tries - 1) % TRIES) - 1;
        console.warn('WEB: warning: package ' + name + ' could not be fetched (' + s.error + ')' +
                     (left ? '; trying again' : '; giving up until retried'));
        if (!left) {
          s.failed = true;
          note(name, s);
          return;
        }
        return sleep(WAIT_MS[TRIES - left]).then(attempt);
      });
    }
    return attempt();
  }
  return {
    // Reads the manifest, lists the listed packages' files, fetches the base package.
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
        return download('base').then(function () { return state.base; });
      });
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
Module.preRun.push(function () {
  addRunDependency('fc-packs');
  function started(s) {
    if (s && s.ready) removeRunDependency('fc-packs');
    else if (Module.fcPackFailed) Module.fcPackFailed(s, function () { fcPacks.retry('base').then(function () { started(fcPacks.status('base')); }); });
  }
  fcPacks.start().then(started, function (e) {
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
