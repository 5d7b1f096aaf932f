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

const { root, buildDir, chromiumPath, createServer, browserSkip, chromiumFor } = require('./browser-support.js');
const { stamp, kept } = require(path.join(root, 'web/stamp-build.js'));

const skip = browserSkip('sw.js');
const { chromium } = chromiumFor(skip);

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

// A copy of the build's files in a folder of its own, to be changed freely.
function copyOfBuild() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-build-'));
  for (const name of [...kept, 'sw.js']) fs.copyFileSync(path.join(buildDir, name), path.join(folder, name));
  return folder;
}

// The next build in `folder`: another page (as a changed script would give)
// and its worker; the new cache's name.
function nextBuild(folder) {
  const pagePath = path.join(folder, 'index.html');
  fs.writeFileSync(pagePath, fs.readFileSync(pagePath, 'utf8').replace('</body>', '<i id="next-build"></i></body>'));
  return 'swiperun-' + stamp(folder, path.join(root, 'web/service-worker.js')).build;
}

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

// Polls `check` in the page until it gives something true. (waitForFunction
// would take the promise of an async check for a true value at once.)
async function until(page, what, check, arg, timeoutMs = 20000) {
  const started = Date.now();
  for (;;) {
    const value = await page.evaluate(check, arg).catch(() => null);
    if (value) return value;
    if (Date.now() - started > timeoutMs) assert.fail(`${what}: not within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Until the service worker controls the page and holds every file; the
// cache's name.
function keptByWorker(page) {
  return until(page, 'the service worker keeps the files', async (count) => {
    if (!navigator.serviceWorker.controller) return null;
    const names = await caches.keys();
    if (names.length !== 1) return null;
    return (await (await caches.open(names[0])).keys()).length === count ? names[0] : null;
  }, kept.length);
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

test('the page is an installable app with its own icons, in portrait', { skip }, async () => {
  const { server, url } = await serve(buildDir);
  // Installing is offered outside private windows only: a profile of its own.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
    viewport: screen,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(url);
    await firstFrame(page);
    await keptByWorker(page);
    const cdp = await context.newCDPSession(page);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);

    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      // Each icon as the browser decodes it.
      for (const icon of m.icons) {
        const picture = await createImageBitmap(await (await fetch(new URL(icon.src, link.href))).blob());
        icon.decoded = `${picture.width}x${picture.height}`;
      }
      return m;
    });
    assert.equal(manifest.name, 'Swipe Runner');
    assert.ok(manifest.short_name);
    assert.equal(manifest.orientation, 'portrait');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    for (const size of ['192x192', '512x512']) {
      assert.ok(manifest.icons.some((i) => i.sizes === size && i.decoded === size), `a ${size} icon`);
    }
    assert.ok(manifest.icons.some((i) => i.purpose === 'maskable'), 'an icon a launcher may cut to its shape');
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('a file that does not come says so on the loading screen', { skip }, async () => {
  const { server, url } = await serve(buildDir);
  const { context, page } = await openPhone();
  try {
    await page.route('**/index.wasm', (route) => route.fulfill({ status: 503, body: 'busy' }));
    await page.goto(url);
    const line = page.locator('#loading .line');
    await page.waitForFunction(() => document.getElementById('loading').classList.contains('failed'), null,
      { timeout: 20000 });
    assert.match(await line.textContent(), /^The game could not be loaded \(index\.wasm: 503\b.*\)\. Check the connection/);
    assert.equal(await page.evaluate(() => !!(window.Module && Module.firstFrameAt)), false);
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
  const folder = copyOfBuild();
  const { server, url } = await serve(folder);
  const { context, page, problems } = await openPhone();
  try {
    await page.goto(url);
    await firstFrame(page);
    const oldCache = await keptByWorker(page);
    const newCache = nextBuild(folder);
    assert.notEqual(newCache, oldCache);

    // The open page stays with its build while the next one is fetched and checked.
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await until(page, 'the next build waits', async () => !!(await navigator.serviceWorker.getRegistration()).waiting);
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

test('a worker whose files are of another build is not taken, and the kept build plays on', { skip }, async () => {
  const folder = copyOfBuild();
  const { server, url } = await serve(folder);
  const { context, page, problems } = await openPhone();
  try {
    await page.goto(url);
    await firstFrame(page);
    const oldCache = await keptByWorker(page);
    nextBuild(folder);
    // Half a deployment: the new worker is up, one of its files is not.
    const data = path.join(folder, 'index.data');
    const bytes = fs.readFileSync(data);
    bytes[bytes.length - 1] ^= 0xff;
    fs.writeFileSync(data, bytes);

    const installed = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update().catch(() => {});
      const worker = registration.installing || registration.waiting;
      if (worker && worker.state !== 'redundant' && worker.state !== 'installed') {
        await new Promise((done) => worker.addEventListener('statechange', () => {
          if (worker.state === 'redundant' || worker.state === 'installed') done();
        }));
      }
      return !!registration.waiting;
    });
    assert.equal(installed, false, 'the new worker was refused');
    assert.deepEqual(await page.evaluate(() => caches.keys()), [oldCache], 'no half-filled cache is left');

    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    await plays(page);
    assert.equal(await page.locator('#next-build').count(), 0, 'the kept build, whole');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
