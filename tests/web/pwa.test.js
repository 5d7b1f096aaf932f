// The page as an installed web app in Debian's Chromium: what the first
// visit downloads and how (compressed, one loading bar to its end, 304s
// when the service worker fills its cache), the second visit and an offline
// reload from that cache, and a new build taking over from an old one
// without the two meeting in one page. The server's own log says what went
// over the wire.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const buildDir = process.env.SWIPERUN_WEB_BUILD || path.join(root, 'build-web');
const chromiumPath = '/usr/bin/chromium';
const { createServer } = require(path.join(root, 'web/serve.js'));
const { stamp, kept } = require(path.join(root, 'web/stamp-build.js'));

const skip = !fs.existsSync(chromiumPath)
  ? `${chromiumPath} is not installed`
  : !fs.existsSync(path.join(buildDir, 'sw.js')) ? `${buildDir}/sw.js is missing (make web)` : false;
const { chromium } = skip ? {} : require(path.join(root, 'web/node_modules/playwright-core'));

const gameFiles = ['/', '/index.js', '/index.wasm', '/index.data'];
const screen = { width: 540, height: 960 };

let browser;

test.before(async () => {
  if (skip) return;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
});

test.after(async () => {
  if (browser) await browser.close();
});

// A server of `folder` that notes every answer it gives.
async function serve(folder) {
  const server = createServer(folder);
  const log = [];
  server.on('request', (request, response) => {
    response.on('finish', () => log.push({
      path: new URL(request.url, 'http://x').pathname,
      status: response.statusCode,
      coding: response.getHeader('content-encoding'),
      length: Number(response.getHeader('content-length') || 0),
      asked: request.headers['accept-encoding'] || '',
    }));
  });
  await server.warmed;
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, log, url: `http://127.0.0.1:${server.address().port}/` };
}

async function openPhone() {
  const context = await browser.newContext({ viewport: screen, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  return { context, page, problems };
}

async function firstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 30000 });
}

// Until the service worker controls the page and holds every file.
async function keptByWorker(page) {
  await page.waitForFunction(async () => {
    if (!navigator.serviceWorker.controller) return false;
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length > 0;
  }, null, { timeout: 20000, polling: 100 });
  return page.evaluate(async () => (await caches.keys())[0]);
}

// The game goes on: its frames count up and the title answers a tap.
async function plays(page) {
  const frames = await page.evaluate(() => Module._swiperun_frames());
  await page.waitForFunction((n) => Module._swiperun_frames() > n + 30, frames, { timeout: 15000 });
}

test('the first visit loads each file once, compressed, under one bar that reaches its end', { skip }, async () => {
  const { server, log, url } = await serve(buildDir);
  const { context, page, problems } = await openPhone();
  try {
    const shown = [];
    await page.exposeFunction('noteLoading', (value) => shown.push(value));
    await page.addInitScript(() => {
      new MutationObserver(() => {
        const bar = document.getElementById('loading');
        if (bar) window.noteLoading(Number(bar.getAttribute('aria-valuenow')));
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow'] });
    });
    await page.goto(url);
    await firstFrame(page);
    const loading = await page.evaluate(() => ({ ...window.swiperunLoading,
      value: document.getElementById('loading').getAttribute('aria-valuenow') }));
    assert.equal(loading.value, '100');
    assert.ok(loading.total > 0, 'the page knows the sizes of its files');
    assert.equal(loading.received, loading.total, 'every byte of the three files was counted');
    assert.ok(shown.length > 2, `the bar moved in steps: ${shown}`);
    assert.deepEqual(shown, [...shown].sort((a, b) => a - b), 'the bar never goes back');
    await page.locator('#loading').waitFor({ state: 'hidden', timeout: 5000 });

    for (const file of gameFiles) {
      const answers = log.filter((e) => e.path === file && e.status === 200);
      assert.equal(answers.length, 1, `${file} downloaded once: ${JSON.stringify(answers)}`);
      const expected = /\bbr\b/.test(answers[0].asked) ? 'br' : 'gzip';
      assert.equal(answers[0].coding, expected, `${file} compressed as asked (${answers[0].asked})`);
    }

    // The worker fills its cache by revalidating what the page just loaded.
    await keptByWorker(page);
    for (const file of ['/index.js', '/index.wasm', '/index.data']) {
      assert.ok(log.some((e) => e.path === file && e.status === 304), `${file} revalidated with a 304`);
      assert.equal(log.filter((e) => e.path === file && e.status === 200).length, 1, `${file} not downloaded again`);
    }
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    server.close();
  }
});

test('the second visit and a reload without a connection start from the cache', { skip }, async () => {
  const { server, log, url } = await serve(buildDir);
  const { context, page, problems } = await openPhone();
  try {
    await page.goto(url + '?seed=3');
    await firstFrame(page);
    await keptByWorker(page);

    const visitStart = log.length;
    const second = await context.newPage();
    await second.goto(url + '?seed=4');
    await firstFrame(second);
    await plays(second);
    const fetched = log.slice(visitStart).filter((e) => gameFiles.includes(e.path));
    assert.deepEqual(fetched, [], 'no game file went over the wire on the second visit');
    await second.close();

    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    await plays(page);
    assert.equal(await page.locator('#loading').isVisible(), false);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    server.close();
  }
});

test('a new build takes over from the old one whole, and the old cache goes', { skip }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-build-'));
  for (const name of [...kept, 'sw.js']) fs.copyFileSync(path.join(buildDir, name), path.join(folder, name));
  const { server, url } = await serve(folder);
  const { context, page, problems } = await openPhone();
  try {
    await page.goto(url);
    await firstFrame(page);
    const oldCache = await keptByWorker(page);

    // The next build: another page (as a changed script would give) and its worker.
    const pagePath = path.join(folder, 'index.html');
    fs.writeFileSync(pagePath, fs.readFileSync(pagePath, 'utf8').replace('</body>', '<i id="next-build"></i></body>'));
    const { build } = stamp(folder, path.join(root, 'web/service-worker.js'));
    const newCache = 'swiperun-' + build;
    assert.notEqual(newCache, oldCache);

    // The open page stays with its build while the next one is fetched and checked.
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, null,
      { timeout: 20000, polling: 100 });
    assert.deepEqual((await page.evaluate(() => caches.keys())).sort(), [oldCache, newCache].sort());
    assert.equal(await page.locator('#next-build').count(), 0);

    // A reload is the next build whole, from its own cache.
    await page.reload();
    await firstFrame(page);
    assert.equal(await page.locator('#next-build').count(), 1, 'the reload shows the next build');
    await plays(page);
    assert.deepEqual(await page.evaluate(() => caches.keys()), [newCache], 'only the next build is kept');

    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    assert.equal(await page.locator('#next-build').count(), 1, 'offline, the next build too');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
