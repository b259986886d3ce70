// The game's service worker: after one visit the page starts offline.
//
// Every build has its own cache, named after the build (web/package.mjs writes BUILD below). The page is
// fetched from the network first, so a new build is taken on the next start; its scripts, wasm and data
// carry their content hash in their names, so a page only ever asks for the files of its own build and
// an old script can never meet a new wasm. A cached name is never fetched again. Once a new worker
// has its build cached it takes over at once and drops the older caches.
'use strict';
const BUILD = { version: 'dev', files: [] };  // replaced when the page is built
const CACHE = 'cabinet-sort-' + BUILD.version;
const PAGE = new URL('./', self.location).href;

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page is stored under its folder's address, which is what a start from the home screen opens,
    // and only when it is this worker's build (a newer one may have been put up meanwhile: then the
    // install fails and the next start tries again with the newer worker).
    const page = await fetch(PAGE, { cache: 'no-cache' });
    if (!page.ok || !(await page.clone().text()).includes(BUILD.version))
      throw new Error('the page on the server is not build ' + BUILD.version);
    // Hashed names may come from the browser's HTTP cache: they never change.
    await cache.addAll(BUILD.files);
    await cache.put(PAGE, page);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('cabinet-sort-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

function isPage(request, url) {
  return request.mode === 'navigate' || url.href === PAGE || url.pathname.endsWith('/index.html');
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (isPage(request, url)) {
    // Network first (revalidated by the server); offline, the page of this worker's build. A fetched
    // page is not stored: it may be a newer build than the files this cache holds.
    event.respondWith((async () => {
      try {
        return await fetch(request);
      } catch (e) {
        const cached = await caches.match(PAGE, { cacheName: CACHE });
        if (cached) return cached;
        throw e;
      }
    })());
    return;
  }
  // Files of a build never change under their names: the cache first, any build's cache.
  event.respondWith((async () => {
    const cached = await caches.match(request, { ignoreSearch: true });
    if (cached) return cached;
    return fetch(request);
  })());
});
