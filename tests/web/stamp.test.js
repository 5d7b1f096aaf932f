// The step after each link of the page (web/stamp-build.js): the sizes
// written into the page, and a build name that changes with anything the
// service worker would serve or do differently. Runs on a folder of its own.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const { stamp, kept } = require(path.join(root, 'web/stamp-build.js'));

function fakeBuild() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-stamp-'));
  for (const name of kept) fs.writeFileSync(path.join(folder, name), `contents of ${name}`);
  fs.writeFileSync(path.join(folder, 'index.html'), '<script>var sizes = /*files*/null/*files*/;</script>');
  fs.writeFileSync(path.join(folder, 'index.wasm'), Buffer.alloc(1234));
  fs.writeFileSync(path.join(folder, 'worker.js'), '// the worker\n');
  return folder;
}

test('the page learns its files\' sizes, the worker its build and each file\'s hash', () => {
  const folder = fakeBuild();
  try {
    const first = stamp(folder, path.join(folder, 'worker.js'));
    const page = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
    const sizes = JSON.parse(page.match(/\/\*files\*\/(.*)\/\*files\*\//)[1]);
    assert.equal(sizes['index.wasm'], 1234);
    assert.equal(sizes['index.js'], 'contents of index.js'.length);
    const worker = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
    assert.match(worker, new RegExp(`^const BUILD = '${first.build}';`));
    assert.ok(worker.endsWith('// the worker\n'));
    assert.deepEqual(first.files.map((f) => f.name), kept);

    // Stamped again as it stands, the page keeps one list and the name stays.
    const again = stamp(folder, path.join(folder, 'worker.js'));
    assert.equal(fs.readFileSync(path.join(folder, 'index.html'), 'utf8'), page);
    assert.equal(again.build, first.build);

    const changes = [
      { what: 'a file', change: () => fs.appendFileSync(path.join(folder, 'index.data'), 'x') },
      { what: 'an icon', change: () => fs.appendFileSync(path.join(folder, 'icon-512.png'), 'x') },
      { what: 'the worker alone', change: () => fs.appendFileSync(path.join(folder, 'worker.js'), '// and more\n') },
    ];
    let before = first.build;
    for (const c of changes) {
      c.change();
      const after = stamp(folder, path.join(folder, 'worker.js')).build;
      assert.notEqual(after, before, `${c.what} changed: a new build`);
      before = after;
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('a page without the mark for its sizes stops the build, naming the page', () => {
  const folder = fakeBuild();
  try {
    fs.writeFileSync(path.join(folder, 'index.html'), '<p>no mark</p>');
    assert.throws(() => stamp(folder, path.join(folder, 'worker.js')), /index\.html: no \/\*files\*\/…\/\*files\*\/ mark/);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
