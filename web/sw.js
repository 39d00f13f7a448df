// The page's service worker: every file of the game it fetches is kept, so the
// game starts offline after one visit. Network first, so a new build is picked
// up as soon as the server can be reached; the kept copy when it cannot.
// A new name when what is kept changes shape: the worker of a new build drops
// the caches of the old (the single data package of earlier builds was 18 MB).
const CACHE = 'feral-cities-packs';
// The game up to its hall is kept at install (the first visit's own requests
// come before the worker controls the page), so a second visit starts offline;
// the chapter and font packages are kept as they are fetched.
const FILES = ['./', 'index.html', 'feral-cities.js', 'feral-cities.wasm', 'packs.json', 'packs/base.data',
               'manifest.webmanifest', 'icon.png'];
self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => e.waitUntil(
  caches.keys().then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim())));
self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(fetch(req).then((res) => {
    if (res.ok) {
      const copy = res.clone();
      e.waitUntil(caches.open(CACHE).then((c) => c.put(req, copy)));
    }
    return res;
  }).catch(() => caches.match(req, { ignoreSearch: true }).then((hit) => hit || Response.error())));
});
