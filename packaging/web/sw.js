// Keeps the page working offline after a first visit: every file of one
// build is kept together, under the build's name, and the page is served
// from them first. A new build is a new copy of this script (its name and
// list differ): the browser installs it beside the old one, which keeps
// serving until the new build's files are all kept; then the old build's
// are dropped and the next visit starts the new build.
'use strict';

const BUILD = '@BUILD@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
    // Revalidated with the server, so that a file the browser already has
    // from this visit costs a short answer rather than a second download.
    event.waitUntil(caches.open(BUILD)
        .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((name) => name !== BUILD).map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
        return;
    // The page's own address stands for its index.html.
    const kept = request.mode === 'navigate' ? 'index.html' : request;
    event.respondWith(caches.open(BUILD)
        .then((cache) => cache.match(kept, { ignoreSearch: request.mode === 'navigate' }))
        .then((answer) => answer || fetch(request)));
});
