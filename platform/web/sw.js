// The page's offline copy: a service worker that keeps every file of the
// page in the browser's cache, so that after one visit the page loads and
// plays with no network, and the browser can install it.
//
// Network first: while the site can be reached, every load takes its files
// from it (and keeps them), so an update of the site is picked up on the
// next load; a page already running has loaded all it needs and never
// changes under a game.  Without a network, the files kept last time.
// Every address is relative to this file: the page works under any sub-path.
'use strict';

var CACHE = 'tervalor';
var FILES = [
  './', 'index.html', 'page.js', 'page.css', 'layout.js', 'touch.js', 'export.js', 'manifest.webmanifest',
  'tervalor-web.js', 'tervalor-web.wasm',
  'data/CONFIGUR.MAT', 'data/LISTFICH.FIC', 'data/SCORES.FIC', 'data/AIDE.TXT',
  'icons/tervalor-48.png', 'icons/tervalor-192.png', 'icons/tervalor-512.png',
];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }));
});

// What an earlier build kept and this one no longer names (its files carry
// their content in their names, so every update leaves the old ones behind)
// goes once this worker takes over: no page of the earlier build is open
// any more.
function forgetOthers() {
  var keep = {};
  FILES.forEach(function (f) { keep[new URL(f, self.location.href).href] = true; });
  return caches.open(CACHE).then(function (cache) {
    return cache.keys().then(function (requests) {
      return Promise.all(requests.filter(function (r) { return !keep[r.url]; })
        .map(function (r) { return cache.delete(r); }));
    });
  });
}

self.addEventListener('activate', function (event) {
  // The page itself is asked for while this worker starts, not after.
  var preload = self.registration.navigationPreload ? self.registration.navigationPreload.enable() : Promise.resolve();
  event.waitUntil(preload.then(function () { return self.clients.claim(); }).then(forgetOthers));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  var fromNetwork = request.mode === 'navigate' && event.preloadResponse
    ? Promise.resolve(event.preloadResponse).then(function (r) { return r || fetch(request); })
    : fetch(request);
  event.respondWith(fromNetwork.then(function (response) {
    if (response.ok && response.type === 'basic') {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { return cache.put(request, copy); });
    }
    return response;
  }, function () {
    return caches.open(CACHE).then(function (cache) {
      return cache.match(request, { ignoreSearch: true }).then(function (hit) {
        if (hit) return hit;
        if (request.mode === 'navigate') return cache.match('./');
        return Response.error();
      });
    });
  }));
});
