// Keeps this build's files so the game starts without a network after the first visit; a new
// build (a new version here) fetches its files afresh and drops the old ones. The files are
// revalidated, not fetched again: the first visit has just loaded them.
const VERSION = "__CUBEFALL_VERSION__";
const FILES = __CUBEFALL_FILES__;
const CACHE = "cubefall-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("cubefall-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(req, { ignoreSearch: true }) ||
                (req.mode === "navigate" ? await cache.match("./") : undefined);
    return hit || fetch(req);
  }));
});
