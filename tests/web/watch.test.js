// Watching a run again in the browser build, as on a phone (Debian's
// Chromium, touch, an Android user agent for the back key): an endless run
// played to its result, "watch" tapped there, the replay played in the same
// canvas under its badge, frame for frame the run it recorded, a tap that
// leaves it for a fresh title; then a reload that finds the replay kept in
// the browser's storage beside the save, watched from its stage window by
// the keyboard and left by the back key.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');

const { chromiumPath, createServer, browserSkip, chromiumFor, buildDir } = require('./browser-support.js');

const skip = browserSkip('index.html');
const { chromium } = chromiumFor(skip);

const androidAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1, userAgent: androidAgent };
// Where the title, the result window and the badge have them (assets/scenes/main.json).
const endlessWindow = [0, -185];
const resultWatch = [190, 290];
const badge = [85, 400];  // the badge's red, beside its word
const lastReplay = '/save/replays/infinite-last.replay';
const bestReplay = '/save/replays/infinite-best.replay';

let server;
let baseUrl;
let browser;

test.before(async () => {
  if (skip) return;
  server = createServer(buildDir);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// A point of the interface canvas (640 x 1136, centre origin, y up) in the window.
async function onPage(page, [canvasX, canvasY]) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const scale = Math.min(r.width / 640, r.height / 1136);
  return { x: r.left + r.width / 2 + canvasX * scale, y: r.top + r.height / 2 - canvasY * scale };
}

async function tap(page, at) {
  const point = await onPage(page, at);
  await page.touchscreen.tap(point.x, point.y);
}

// The page's trace since it loaded, cut into its sessions (each starts at frame 0 again).
function traceOf(page) {
  const sessions = [];
  let cursor = 0;
  async function read() {
    const lines = await page.evaluate((i) => swiperunTrace.slice(i), cursor);
    cursor += lines.length;
    for (const line of lines) {
      const f = JSON.parse(line);
      if (!sessions.length || f.frame === 0) sessions.push([]);
      sessions[sessions.length - 1].push({ frame: f.frame, game: f.state.game, focus: f.state.ui.focus });
    }
    return sessions;
  }
  return {
    sessions,
    async until(what, matches, timeoutMs = 20000) {
      const started = Date.now();
      while (Date.now() - started < timeoutMs) {
        await read();
        const session = sessions[sessions.length - 1];
        const found = session && session.find((f) => matches(f, sessions.length - 1));
        if (found) return found;
        await page.waitForTimeout(50);
      }
      const session = sessions[sessions.length - 1] || [];
      assert.fail(`no frame where ${what} within ${timeoutMs} ms; session ${sessions.length - 1} at ${JSON.stringify(session[session.length - 1])}`);
    },
  };
}

// The colour the canvas shows around a point, read from a screenshot.
async function colourAt(page, at) {
  const p = await onPage(page, at);
  const png = await page.screenshot({ clip: { x: p.x - 3, y: p.y - 3, width: 6, height: 6 } });
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const d = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < d.length; i += 4) for (let c = 0; c < 3; ++c) sum[c] += d[i + c];
    return sum.map((s) => Math.round(s / (d.length / 4)));
  }, png.toString('base64'));
}

function isBadgeRed([r, g, b]) {
  return r > 150 && g < 100 && b < 110;
}

async function load(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 30000 });
}

test('a run is watched in the same canvas and left for a fresh title, and its replay outlasts a reload', { skip }, async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => {
    if (/swiperun: (the game stopped|.*could not|records cannot be kept)|warning: replay/.test(m.text())) problems.push(m.text());
  });
  await page.goto('about:blank');
  const url = baseUrl + '?trace=-&seed=7';
  await load(page, url);

  // A save that opens the endless modes, with endless records that the run
  // below does not beat: what it leaves to keep is its replays alone. Written
  // as the game writes its files (whole, then renamed over), which is what
  // the page stores.
  let trace = traceOf(page);
  await trace.until('the title shows', (f) => f.game.scene === 'TITLE');
  await page.evaluate(() => {
    Module.FS.writeFile('/save/settings.json.new', '{"DataVersion": 1, "Unlock": 4, "Infinite1": 900, "Infinite2": 800, "Infinite3": 700}');
    Module.FS.rename('/save/settings.json.new', '/save/settings.json');
  });
  await page.waitForFunction(() => Module.swiperunSaves > 0, null, { timeout: 10000 });
  await load(page, url);
  trace = traceOf(page);
  const records = [900, 800, 700];
  await trace.until('the title shows the endless modes open', (f) => f.game.scene === 'TITLE' && f.game.unlock === 4);
  assert.ok(!isBadgeRed(await colourAt(page, badge)), 'no badge on the title');

  // An endless run that takes no turn ends at its second wall, in about 20 s.
  const savesAtStart = await page.evaluate(() => Module.swiperunSaves);
  await tap(page, endlessWindow);
  const started = await trace.until('the endless run starts', (f) => f.game.mode === 'INFINITE');
  const result = await trace.until('its result is in', (f) => f.game.scene === 'RESULT' && f.game.task === 3, 60000);
  assert.deepEqual(result.game.records[3], records, 'a score below the records');
  await page.waitForFunction((n) => Module.swiperunSaves > n, savesAtStart, { timeout: 10000 });
  const kept = await page.evaluate(() => Module.FS.readdir('/save/replays').filter((n) => n.endsWith('.replay')).sort());
  assert.deepEqual(kept, ['infinite-best.replay', 'infinite-last.replay']);
  const savesBefore = await page.evaluate(() => Module.swiperunSaves);

  await tap(page, resultWatch);
  await page.waitForFunction((file) => Module.swiperunReplay === file, lastReplay, { timeout: 10000 });
  assert.equal(trace.sessions.length, 1, 'the replay has not drawn yet');
  // The same world, frame for frame: the title, the tap and the run's start.
  const compared = started.frame + 120;
  await trace.until(`the replay reaches frame ${compared}`, (f, session) => session === 1 && f.frame === compared, 30000);
  const [run, replay] = trace.sessions;
  for (let frame = 0; frame <= compared; ++frame)
    assert.deepEqual(replay[frame].game, run[frame].game, `frame ${frame} of the replay is the run's`);
  assert.ok(isBadgeRed(await colourAt(page, badge)), 'the replay badge shows');

  await tap(page, [0, 0]);
  await page.waitForFunction(() => Module.swiperunReplay === '', null, { timeout: 10000 });
  const title = await trace.until('a fresh title', (f, session) => session === 2 && f.game.scene === 'TITLE' && f.frame > 30);
  assert.equal(title.game.mode, 'NONE', 'no run of the replay goes on');
  assert.deepEqual(title.game.records[3], records);
  assert.ok(!isBadgeRed(await colourAt(page, badge)), 'the badge is gone');
  assert.equal(await page.evaluate(() => Module.swiperunSaves), savesBefore, 'watching wrote nothing to the storage');

  // After a reload the replay comes back from the browser's storage, and
  // the stage window offers it: focused by Tab, watched with Enter.
  await load(page, url);
  trace = traceOf(page);
  await trace.until('the title shows again', (f) => f.game.scene === 'TITLE');
  let focused = null;
  for (let tabs = 0; tabs < 12 && focused !== 'Watch'; ++tabs) {
    await page.keyboard.press('Tab');
    const frames = trace.sessions[0].length;
    focused = (await trace.until('the focus moves', (f, s) => s === 0 && trace.sessions[0].length > frames + 2)).focus;
    focused = trace.sessions[0][trace.sessions[0].length - 1].focus;
  }
  assert.equal(focused, 'Watch', 'Tab reaches the stage window\'s watch button');
  await page.keyboard.press('Enter');
  await page.waitForFunction((file) => Module.swiperunReplay === file, bestReplay, { timeout: 10000 });
  await trace.until('the replay plays', (f, session) => session === 1 && f.frame > 30);

  // The key pressed armed the back key; going back leaves the replay, and
  // does not open the quit window of the fresh title.
  await page.waitForFunction(() => history.state && history.state.swiperun === 'back');
  await page.goBack({ timeout: 5000 }).catch(() => {});
  await page.waitForFunction(() => Module.swiperunReplay === '', null, { timeout: 10000 });
  const back = await trace.until('a fresh title after the back key', (f, session) => session === 2 && f.frame > 30);
  assert.equal(back.game.scene, 'TITLE');
  assert.equal(back.game.exitWindow, false);
  assert.ok(page.url().startsWith(baseUrl), 'the page stays');
  assert.deepEqual(problems, []);
  await context.close();
});
