// The game's service worker: it keeps every file of this version of the game
// (web/package.py fills in the version and the list), so the game starts and
// plays offline. Files named by their content come from the cache first; the
// page itself from the network first (a new version shows at once), from the
// cache when the network is away or too slow. A new version's files are
// cached whole before it takes over; the old version's cache goes then.
'use strict';
const VERSION = '__CUPID_VERSION__';
const FILES = ['__CUPID_FILES__'];
const CACHE = 'cupid-' + VERSION;
const PAGE = './';
const PAGE_WAIT_MS = 3000;  // a network slower than this for the page: the cached page

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('cupid-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

function isPage(url, request) {
  return request.mode === 'navigate' || url.pathname.endsWith('/') || url.pathname.endsWith('/index.html');
}

function pageFromNetwork(request) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('slow')), PAGE_WAIT_MS);
    fetch(request).then((response) => {
      clearTimeout(timer);
      if (!response.ok) { reject(new Error('status ' + response.status)); return; }
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(PAGE, copy));
      resolve(response);
    }, (error) => { clearTimeout(timer); reject(error); });
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (isPage(url, request)) {
    event.respondWith(pageFromNetwork(request).catch(() => caches.open(CACHE).then((cache) => cache.match(PAGE))
      .then((cached) => cached || fetch(request))));
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }).then((cached) => {
    if (cached) return cached;
    return fetch(request);
  })));
});
