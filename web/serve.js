// Serves the browser build on the loopback address:
//   node web/serve.js [folder] [port]   (defaults: build-web, 8080)
// Only files inside the folder are served; nothing is listed or written.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
};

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
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

function createServer(folder) {
  const root = path.resolve(folder);
  return http.createServer((request, response) => {
    const file = request.method === 'GET' || request.method === 'HEAD' ? resolve(root, request.url) : null;
    if (!file) {
      response.writeHead(request.method === 'GET' || request.method === 'HEAD' ? 404 : 405);
      response.end();
      return;
    }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-cache',
      });
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      fs.createReadStream(file).pipe(response);
    });
  });
}

module.exports = { createServer, resolve };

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
