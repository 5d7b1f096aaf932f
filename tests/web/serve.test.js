// `make serve`'s server (web/serve.js) as a browser meets it: compressed
// bodies by Accept-Encoding, validators answered with 304, and nothing
// outside the served folder, also through a link. Needs neither a build
// nor a browser: it serves a folder of its own.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '../..');
const { createServer } = require(path.join(root, 'web/serve.js'));

let scratch;
let served;
let server;
let port;
// Compressible and well above any size a server might leave as it is.
const script = Buffer.from('function f(){return 1}\n'.repeat(4000));

test.before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-serve-'));
  served = path.join(scratch, 'site');
  fs.mkdirSync(path.join(served, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(served, 'index.html'), '<!doctype html><title>t</title>');
  fs.writeFileSync(path.join(served, 'index.js'), script);
  fs.writeFileSync(path.join(served, 'icon.png'), Buffer.alloc(3000, 7));
  fs.writeFileSync(path.join(scratch, 'secret.txt'), 'outside');
  fs.symlinkSync(path.join(scratch, 'secret.txt'), path.join(served, 'leak.txt'));
  fs.symlinkSync(scratch, path.join(served, 'sub', 'up'));
  fs.symlinkSync(path.join(served, 'index.js'), path.join(served, 'alias.js'));
  server = createServer(served);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
});

test.after(() => {
  if (server) server.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

function get(pathname, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: pathname, method, headers }, (response) => {
      const parts = [];
      response.on('data', (p) => parts.push(p));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    });
    request.on('error', reject);
    request.end();
  });
}

function decoded(response) {
  switch (response.headers['content-encoding']) {
    case 'br': return zlib.brotliDecompressSync(response.body);
    case 'gzip': return zlib.gunzipSync(response.body);
    case undefined: return response.body;
    default: throw new Error(`unknown coding ${response.headers['content-encoding']}`);
  }
}

test('bodies are compressed as the browser accepts, and say they vary by it', async () => {
  const cases = [
    { accept: 'gzip, deflate, br', coding: 'br' },
    { accept: 'gzip, deflate', coding: 'gzip' },
    { accept: 'br;q=0.5, gzip;q=0.9', coding: 'gzip' },
    { accept: 'br;q=0, gzip', coding: 'gzip' },
    { accept: '*', coding: 'br' },
    { accept: 'identity', coding: undefined },
    { accept: undefined, coding: undefined },
  ];
  for (const c of cases) {
    const response = await get('/index.js', c.accept === undefined ? {} : { 'Accept-Encoding': c.accept });
    assert.equal(response.status, 200, c.accept);
    assert.equal(response.headers['content-encoding'], c.coding, c.accept);
    assert.equal(response.headers.vary, 'Accept-Encoding', c.accept);
    assert.equal(Number(response.headers['content-length']), response.body.length, c.accept);
    assert.deepEqual(decoded(response), script, c.accept);
    if (c.coding) assert.ok(response.body.length < script.length / 4, `${c.accept}: ${response.body.length} bytes`);
  }
  const picture = await get('/icon.png', { 'Accept-Encoding': 'gzip, br' });
  assert.equal(picture.headers['content-encoding'], undefined, 'a PNG is sent as it is');
  assert.equal(picture.headers['content-type'], 'image/png');
});

test('a browser holding the file is answered 304 without a body', async () => {
  const first = await get('/index.js', { 'Accept-Encoding': 'gzip' });
  const etag = first.headers.etag;
  const modified = first.headers['last-modified'];
  assert.ok(etag, 'an entity tag');
  assert.ok(modified, 'a modification time');
  assert.match(first.headers['cache-control'], /no-cache/);

  const cases = [
    { what: 'the same tag', headers: { 'If-None-Match': etag }, status: 304 },
    { what: 'the tag among others, weak', headers: { 'If-None-Match': `"x", W/${etag}` }, status: 304 },
    { what: 'any tag', headers: { 'If-None-Match': '*' }, status: 304 },
    { what: 'another tag', headers: { 'If-None-Match': '"other"' }, status: 200 },
    { what: 'the tag of the gzip copy, asking for brotli', headers: { 'If-None-Match': etag, 'Accept-Encoding': 'br' }, status: 200 },
    { what: 'the same time', headers: { 'If-Modified-Since': modified }, status: 304 },
    { what: 'an earlier time', headers: { 'If-Modified-Since': new Date(Date.parse(modified) - 60000).toUTCString() }, status: 200 },
    { what: 'the tag wins over the time', headers: { 'If-None-Match': '"other"', 'If-Modified-Since': modified }, status: 200 },
  ];
  for (const c of cases) {
    const response = await get('/index.js', { 'Accept-Encoding': 'gzip', ...c.headers });
    assert.equal(response.status, c.status, c.what);
    if (c.status === 304) {
      assert.equal(response.body.length, 0, c.what);
      assert.equal(response.headers.etag, etag, c.what);
    }
  }

  // A new build of the file is a new tag, even within the same second.
  const changed = Buffer.concat([script, Buffer.from('//2\n')]);
  fs.writeFileSync(path.join(served, 'index.js'), changed);
  try {
    const after = await get('/index.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': etag });
    assert.equal(after.status, 200);
    assert.notEqual(after.headers.etag, etag);
    assert.deepEqual(decoded(after), changed);
  } finally {
    fs.writeFileSync(path.join(served, 'index.js'), script);
  }
});

test('nothing outside the served folder is sent', async () => {
  const cases = [
    { url: '/', status: 200 },
    { url: '/alias.js', status: 200, what: 'a link that stays inside' },
    { url: '/../secret.txt', status: 404 },
    { url: '/%2e%2e/secret.txt', status: 404 },
    { url: '/sub/..%2f..%2fsecret.txt', status: 404 },
    { url: '/leak.txt', status: 404, what: 'a link to a file outside' },
    { url: '/sub/up/secret.txt', status: 404, what: 'a link to a folder outside' },
    { url: '/index.js%00.png', status: 404 },
    { url: '/%E0%A4%A', status: 404, what: 'a broken escape' },
    { url: '/sub', status: 404, what: 'a folder' },
  ];
  for (const c of cases) {
    const response = await get(c.url);
    assert.equal(response.status, c.status, c.what || c.url);
    assert.ok(!response.body.includes('outside'), c.what || c.url);
  }
  assert.equal((await get('/index.js', {}, 'POST')).status, 405);
  const head = await get('/index.js', { 'Accept-Encoding': 'gzip' }, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
  assert.ok(Number(head.headers['content-length']) > 0);
});
