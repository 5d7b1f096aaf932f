// Runs after each link of the page: writes the file sizes into index.html
// (its loading bar counts every file against them) and the service worker
// sw.js, named after this build and holding each file's hash.
//   node web/stamp-build.js <build folder> <service-worker.js>
'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

// What the page loads itself, and what the worker keeps besides.
const loaded = ['index.js', 'index.wasm', 'index.data'];
const kept = ['index.html', ...loaded, 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
// Between these marks in the page stands the list of its files and sizes.
const mark = /\/\*files\*\/.*?\/\*files\*\//s;

function sha256(data) {
  return crypto.createHash('sha256').update(data).digest('hex');
}

function stamp(buildDir, workerSource) {
  const read = (name) => fs.readFileSync(path.join(buildDir, name));
  const sizes = Object.fromEntries(loaded.map((name) => [name, read(name).length]));
  const pagePath = path.join(buildDir, 'index.html');
  const page = fs.readFileSync(pagePath, 'utf8');
  if (!mark.test(page)) throw new Error(`${pagePath}: no /*files*/…/*files*/ mark for the file sizes`);
  fs.writeFileSync(pagePath, page.replace(mark, `/*files*/${JSON.stringify(sizes)}/*files*/`));

  const files = kept.map((name) => ({ name, sha256: sha256(read(name)) }));
  // The worker's own text counts too: a changed worker is a new build with
  // a cache of its own, never a second writer of the running one's.
  const workerText = fs.readFileSync(workerSource, 'utf8');
  const build = sha256(files.map((f) => `${f.name} ${f.sha256}\n`).join('') + workerText).slice(0, 16);
  const worker = `const BUILD = '${build}';\nconst FILES = ${JSON.stringify(files, null, 1)};\n` + workerText;
  fs.writeFileSync(path.join(buildDir, 'sw.js'), worker);
  return { build, files };
}

module.exports = { stamp, kept };

if (require.main === module) {
  const [buildDir, workerSource] = process.argv.slice(2);
  const { build } = stamp(buildDir, workerSource || path.join(__dirname, 'service-worker.js'));
  console.log(`page build ${build}`);
}
