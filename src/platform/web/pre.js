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
    removeRunDependency('fc-data');
  });
});

// One copy to IndexedDB at a time; calls during a copy ask for one more after it.
var fcSync = { busy: false, again: false, done: 0 };
Module.fcPersist = function () {
  if (fcSync.busy) { fcSync.again = true; return; }
  fcSync.busy = true;
  FS.syncfs(false, function (err) {
    fcSync.busy = false;
    if (err) console.warn('WEB: warning: the data could not be written to IndexedDB: ' + err);
    if (fcSync.again) { fcSync.again = false; Module.fcPersist(); return; }
    fcSync.done++;
  });
};
// True when no copy is running or waiting (the tests wait for it).
Module.fcPersisted = function () { return !fcSync.busy && !fcSync.again; };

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
