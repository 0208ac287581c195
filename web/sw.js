// The page's service worker: the whole page (program, data, icons) cached under this build's
// version, so the game plays with no network once loaded. A new build writes a new version here;
// the browser sees the changed worker at the next load, caches the new page and drops the old
// one, and the load after plays the new build. Requests to other addresses (the score server)
// always go to the network.
const VERSION = '@VS_PAGE_VERSION@';
const CACHE = 'vaultspire-' + VERSION;
const FILES = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('vaultspire-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const name = url.pathname.endsWith('/') ? 'index.html' : url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(name).then((hit) => hit || fetch(request))));
});
