// Serves the browser build on the loopback address as a real host would:
// compressed (brotli or gzip, as the browser accepts), with validators, so a
// browser that has a file already is answered 304 without a body.
//   node web/serve.js [folder] [port]   (defaults: build-web, 8080)
// Only files inside the folder are served, also through links; nothing is
// listed or written.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
// A PNG is compressed already.
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest']);

// Best first. Brotli's highest quality costs a second or two on the wasm,
// once per build of a file: the results are kept.
const encoders = [
  zlib.brotliCompress && {
    name: 'br',
    compress: (data, done) => zlib.brotliCompress(data, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    }, done),
  },
  { name: 'gzip', compress: (data, done) => zlib.gzip(data, { level: 9 }, done) },
].filter(Boolean);

// The page and the service worker are looked at on every visit; the rest
// keep their names from build to build, so they are revalidated too (a 304
// costs one round trip) and the service worker's cache is what makes a
// visit free.
const cacheControl = 'no-cache';

// The file a request names inside `root`, or null when it would leave it.
function resolve(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch (e) {
    return null;
  }
  if (name.includes('\0')) return null;
  if (name.endsWith('/')) name += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize(name));
  return inside(root, file) ? file : null;
}

function inside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// Which of `encoders` the request's Accept-Encoding takes, the best first;
// q=0 refuses one.
function acceptedEncoding(header) {
  const accepted = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    accepted.set(name, q ? Number(q.slice(2)) : 1);
  }
  const weight = (name) => (accepted.has(name) ? accepted.get(name) : accepted.has('*') ? accepted.get('*') : 0);
  let best = null;
  for (const e of encoders) if (weight(e.name) > 0 && (!best || weight(e.name) > weight(best.name))) best = e;
  return best;
}

// An entity tag names the contents exactly, whatever the file's time says.
function tag(hash, encoding) {
  return `"${hash}${encoding ? '-' + encoding : ''}"`;
}

function matchesTag(header, etag) {
  if (header.trim() === '*') return true;
  return header.split(',').some((t) => t.trim().replace(/^W\//, '') === etag);
}

function createServer(folder) {
  const root = fs.realpathSync(path.resolve(folder));
  // Per file: what was read and made of it, while its size and time stay.
  const kept = new Map();

  function load(file, stat) {
    const key = `${stat.size}:${stat.mtimeMs}`;
    const known = kept.get(file);
    if (known && known.key === key) return known;
    const entry = { key, encoded: new Map() };
    entry.data = fs.readFileSync(file);
    entry.hash = crypto.createHash('sha256').update(entry.data).digest('base64url').slice(0, 22);
    kept.set(file, entry);
    return entry;
  }

  function encoded(entry, encoder) {
    if (!entry.encoded.has(encoder.name)) {
      entry.encoded.set(encoder.name, new Promise((done, fail) =>
        encoder.compress(entry.data, (error, out) => (error ? fail(error) : done(out)))));
    }
    return entry.encoded.get(encoder.name);
  }

  function answer(request, response) {
    const getOrHead = request.method === 'GET' || request.method === 'HEAD';
    const named = getOrHead ? resolve(root, request.url) : null;
    if (!named) {
      response.writeHead(getOrHead ? 404 : 405, getOrHead ? {} : { Allow: 'GET, HEAD' });
      response.end();
      return;
    }
    let file, stat, entry;
    try {
      // A link inside the folder may point anywhere: where it ends counts.
      file = fs.realpathSync(named);
      stat = fs.statSync(file);
      if (!inside(root, file) || !stat.isFile()) throw new Error('not served');
      entry = load(file, stat);
    } catch (e) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    const extension = path.extname(file);
    const encoder = compressible.has(extension) ? acceptedEncoding(request.headers['accept-encoding']) : null;
    const etag = tag(entry.hash, encoder && encoder.name);
    const headers = {
      'Content-Type': types[extension] || 'application/octet-stream',
      'Cache-Control': cacheControl,
      ETag: etag,
      'Last-Modified': new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString(),
      'X-Content-Type-Options': 'nosniff',
    };
    if (compressible.has(extension)) headers.Vary = 'Accept-Encoding';
    // If-None-Match wins over If-Modified-Since where both are sent.
    const noneMatch = request.headers['if-none-match'];
    const modifiedSince = Date.parse(request.headers['if-modified-since'] || '');
    const unchanged = noneMatch !== undefined ? matchesTag(noneMatch, etag)
      : !Number.isNaN(modifiedSince) && Math.floor(stat.mtimeMs / 1000) * 1000 <= modifiedSince;
    // Set one by one rather than through writeHead, so that they can be read back.
    const reply = (status, body) => {
      for (const [name, value] of Object.entries(headers)) response.setHeader(name, value);
      response.writeHead(status);
      response.end(body);
    };
    if (unchanged) return reply(304);
    const send = (body) => {
      headers['Content-Length'] = body.length;
      reply(200, request.method === 'HEAD' ? undefined : body);
    };
    if (!encoder) return send(entry.data);
    encoded(entry, encoder).then((body) => {
      headers['Content-Encoding'] = encoder.name;
      send(body);
    }, () => {
      // Sent as it is rather than not at all.
      headers.ETag = tag(entry.hash);
      send(entry.data);
    });
  }

  // The build's own files are compressed before the first visit asks, as a
  // host keeps them compressed; `warmed` settles once they are.
  const warming = [];
  for (const name of fs.readdirSync(root)) {
    const file = path.join(root, name);
    try {
      const stat = fs.statSync(file);
      if (!stat.isFile() || !compressible.has(path.extname(file))) continue;
      const entry = load(file, stat);
      for (const encoder of encoders) warming.push(encoded(entry, encoder).catch(() => {}));
    } catch (e) {
      // Asked for, it is answered or refused then.
    }
  }
  const server = http.createServer(answer);
  server.warmed = Promise.all(warming);
  return server;
}

module.exports = { createServer, resolve, acceptedEncoding };

if (require.main === module) {
  const folder = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8080);
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve: ${folder}/index.html is missing: run \`make web\` first`);
    process.exit(1);
  }
  createServer(folder).listen(port, '127.0.0.1', () => {
    console.log(`Swipe Runner at http://127.0.0.1:${port}/ (Ctrl-C stops)`);
  });
}
