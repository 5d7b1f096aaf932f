// The page's service worker: keeps one build's files, so the second visit
// and a visit without a connection start from the cache. The build writes
// two lines above this text (web/stamp-build.js):
//   const BUILD = '<hash of every file and of this text>';
//   const FILES = [{ name, sha256 }, ...];
// A new build is a new worker with a cache of its own, filled and checked
// file by file against the hashes before it takes over, so a page never
// gets files of two builds; the old cache goes once the new one is in use.
/* global BUILD, FILES */
'use strict';
const CACHE = 'swiperun-' + BUILD;
const PREFIX = 'swiperun-';
const PAGE = 'index.html';

function urlOf(name) {
  return new URL(name, self.registration.scope).href;
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Revalidated rather than taken from the browser's cache unasked: just
// after a first visit that costs a 304 for each file, and a stale copy can
// never be kept.
async function keep(cache, file) {
  const response = await fetch(new Request(urlOf(file.name), { cache: 'no-cache' }));
  if (!response.ok) throw new Error(`${file.name}: ${response.status}`);
  const body = await response.arrayBuffer();
  const sha256 = hex(await crypto.subtle.digest('SHA-256', body));
  if (sha256 !== file.sha256) throw new Error(`${file.name} is not of build ${BUILD}`);
  const headers = { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream' };
  await cache.put(urlOf(file.name), new Response(body, { headers }));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map((file) => keep(cache, file)));
    } catch (e) {
      // Half a build is no build: tried again on the next visit.
      await caches.delete(CACHE);
      throw e;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n)));
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// A reload of the only window is the moment a waiting build can take over
// without two builds meeting in one page: the old page is going anyway. The
// next worker cannot become active while this one is still answering the
// reload, so the answer is a blank page in the sky's colour that reloads as
// soon as no build waits any more (or after a while in any case). Tried
// once: a build that does not take over is not asked again and again.
const HANDOVER_PAGE = '<!doctype html><meta charset="utf-8"><title>Swipe Runner</title>' +
  '<body style="margin:0;background:#cfe6ff"><script>' +
  'function check() { navigator.serviceWorker.getRegistration().then(function (r) {' +
  ' if (!r || !r.waiting) location.reload(); else setTimeout(check, 100); }, function () { location.reload(); }); }' +
  'check(); setTimeout(function () { location.reload(); }, 10000);</script>';
let handedOver = false;

async function handOver() {
  const next = self.registration.waiting;
  if (!next || handedOver) return null;
  const windows = await self.clients.matchAll({ type: 'window' });
  if (windows.length > 1) return null;
  handedOver = true;
  next.postMessage('take-over');
  return new Response(HANDOVER_PAGE, { headers: { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' } });
}

async function answer(request, name) {
  const handover = request.mode === 'navigate' ? await handOver() : null;
  if (handover) return handover;
  // Looked up without opening: opening would bring back a cache that a newer
  // build's worker has just removed.
  const kept = await caches.match(urlOf(name), { cacheName: CACHE });
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page is asked for under the folder's name, with the game's options after it.
  let name = url.pathname.slice(scope.pathname.length) || PAGE;
  if (request.mode === 'navigate' && name !== PAGE) return;
  if (!FILES.some((f) => f.name === name)) return;
  event.respondWith(answer(request, name));
});
