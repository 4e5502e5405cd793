// Keeps this build's files so the game starts without a network after the first visit; a new
// build (a new version here) fetches its files afresh and drops the old ones. The files are
// revalidated, not fetched again: the first visit has just loaded them. A page opened at any
// address under the scope (a deep link, a shortcut) gets the game's page, its files named from
// the scope.
const VERSION = "__CUBEFALL_VERSION__";
const FILES = __CUBEFALL_FILES__;
const CACHE = "cubefall-" + VERSION;
const SCOPE = self.registration.scope;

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

// The game's page for an address other than the scope itself: the same page, with its relative
// names resolved from the scope.
async function pageAt(cache) {
  const page = await cache.match(SCOPE);
  if (!page) return undefined;
  const html = (await page.text()).replace("<head>", `<head>\n<base href="${SCOPE.replace(/[&"<>]/g, (c) => `&#${c.charCodeAt(0)};`)}">`);
  return new Response(html, { headers: { "Content-Type": "text/html; charset=utf-8" } });
}

self.addEventListener("fetch", (event) => {
  const req = event.request;
  const url = new URL(req.url);
  if (req.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(req, { ignoreSearch: true });
    if (hit) return hit;
    if (req.mode === "navigate" && req.url.startsWith(SCOPE)) {
      if (url.pathname === new URL(SCOPE).pathname || url.pathname.endsWith("/index.html")) return (await cache.match(SCOPE)) || fetch(req);
      return (await pageAt(cache)) || fetch(req);
    }
    return fetch(req);
  }));
});
