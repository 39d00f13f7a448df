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
