// The browser build played as on a phone: Debian's Chromium (never a
// downloaded one) opens the page from a local server with touch and a
// 540 x 960 portrait screen, taps through the title, swipes, tilts, reads the
// game's trace from the page, and reloads to find the records kept. Besides:
// the mouse in desktop windows of other shapes, browsers that keep no
// records, a phone held sideways or with a notch, the words for the inputs
// at hand, the pause's hint and switch, the Android back key, the buzz on a
// hit and the first sound, and a run watched again from its kept replay.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');

const { root, buildDir, chromiumPath, createServer, browserSkip, chromiumFor } = require('./browser-support.js');

const skip = browserSkip('index.html');
const { chromium } = chromiumFor(skip);

const screen = { width: 540, height: 960 };
// The interface canvas (640 x 1136, centre origin, y up) fitted into the screen.
const fit = Math.min(screen.width / 640, screen.height / 1136);
function onScreen(canvasX, canvasY) {
  return { x: screen.width / 2 + canvasX * fit, y: screen.height / 2 - canvasY * fit };
}
// Where the title's buttons sit on the canvas (assets/scenes/main.json).
const tutorialButton = onScreen(0, -300);
const skipButton = onScreen(0, -430);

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
    // WebGL 2 without a GPU: Chromium's software renderer.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function openPage(contextOptions) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => {
    if (/swiperun: (the game stopped|.*could not|records cannot be kept)/.test(m.text())) problems.push(m.text());
  });
  return { context, page, problems };
}

function openPhone() {
  return openPage({ viewport: screen, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
}

// Where a point of the interface canvas is in the window, wherever the page
// put the game's column.
async function onPage(page, canvasX, canvasY) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const scale = Math.min(r.width / 640, r.height / 1136);
  return { x: r.left + r.width / 2 + canvasX * scale, y: r.top + r.height / 2 - canvasY * scale };
}

async function load(page) {
  await page.goto(baseUrl + '?trace=-&seed=7');
  await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 30000 });
}

// Reads the page's trace from `from` on, until a frame matches or time runs out.
async function waitForFrame(page, what, matches, timeoutMs = 20000) {
  const started = Date.now();
  let cursor = 0;
  let last = null;
  while (Date.now() - started < timeoutMs) {
    const lines = await page.evaluate((i) => swiperunTrace.slice(i), cursor);
    cursor += lines.length;
    for (const line of lines) {
      last = JSON.parse(line);
      if (matches(last)) return last;
    }
    await page.waitForTimeout(50);
  }
  assert.fail(`no frame where ${what} within ${timeoutMs} ms; the last: ${JSON.stringify(last && last.state.game)}`);
}

async function latest(page) {
  return JSON.parse(await page.evaluate(() => swiperunTrace[swiperunTrace.length - 1]));
}

async function tap(page, at) {
  await page.touchscreen.tap(at.x, at.y);
}

// A one-finger flick through the browser's own touch events.
async function swipe(page, from, dx, dy) {
  const cdp = await page.context().newCDPSession(page);
  const point = (x, y) => [{ x, y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from.x, from.y) });
  for (let step = 1; step <= 3; ++step) {
    await page.waitForTimeout(16);
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove', touchPoints: point(from.x + (dx * step) / 3, from.y + (dy * step) / 3),
    });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

test('the title is tapped through, and swipes turn the runner and make it jump', { skip }, async () => {
  const { context, page, problems } = await openPhone();
  await load(page);
  const title = await waitForFrame(page, 'the title shows', (f) => f.state.game.scene === 'TITLE');
  assert.equal(title.state.game.unlock, 0, 'a first launch offers the tutorial');

  await tap(page, tutorialButton);
  await waitForFrame(page, 'the tutorial run starts', (f) => f.state.game.mode === 'TUTORIAL');
  await waitForFrame(page, 'the runner runs', (f) => f.state.game.scene === 'GAME' && f.state.game.moving, 30000);

  const centre = { x: screen.width / 2, y: screen.height * 0.6 };
  await swipe(page, centre, 0, -120);
  await waitForFrame(page, 'the runner jumps', (f) => f.state.game.jump === true);
  await waitForFrame(page, 'it lands again', (f) => f.state.game.jump === false && f.state.game.ground === true);

  await swipe(page, centre, 140, 0);
  const turn = await waitForFrame(page, 'a right turn is taken', (f) => f.state.game.turnDir === 'right');
  assert.ok(turn.state.game.turnTime > 0, 'the turn waits for its corner');

  const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-web-'));
  const picture = path.join(shots, 'run.png');
  await page.screenshot({ path: picture });
  assert.ok(fs.statSync(picture).size > 10000, 'the screenshot shows the game');
  console.log(`screenshot: ${picture}`);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the records survive a reload', { skip }, async () => {
  const { context, page, problems } = await openPhone();
  await load(page);
  await waitForFrame(page, 'the title shows', (f) => f.state.game.scene === 'TITLE' && f.state.game.unlock === 0);
  const savesBefore = await page.evaluate(() => Module.swiperunSaves);

  await tap(page, skipButton);
  await waitForFrame(page, 'the tutorial is skipped', (f) => f.state.game.unlock === 1);
  await page.waitForFunction((n) => Module.swiperunSaves > n, savesBefore, { timeout: 10000 });
  const records = (await latest(page)).state.game.records;

  await page.reload();
  await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 30000 });
  const after = await waitForFrame(page, 'the title shows again', (f) => f.state.game.scene === 'TITLE');
  assert.equal(after.state.game.unlock, 1, 'the unlock level came back from IndexedDB');
  assert.deepEqual(after.state.game.records, records);
  assert.deepEqual(problems, []);
  await context.close();
});

test('tilting the phone steers the runner', { skip }, async () => {
  const { context, page, problems } = await openPhone();
  await load(page);
  await waitForFrame(page, 'the title shows', (f) => f.state.game.scene === 'TITLE');
  await tap(page, tutorialButton);
  const running = await waitForFrame(page, 'the runner runs', (f) => f.state.game.scene === 'GAME' && f.state.game.moving, 30000);
  assert.equal(running.state.game.character[0], 0, 'it starts in the middle');

  // The right edge dipped by a third of gravity, as a phone's sensor reports it.
  const tilting = setInterval(() => {
    page.evaluate(() => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: { x: -3.3, y: 0, z: 9.2 }, interval: 16,
    }))).catch(() => {});
  }, 30);
  try {
    await waitForFrame(page, 'the runner moves right', (f) => f.state.game.character[0] > 0.2);
  } finally {
    clearInterval(tilting);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test('a mouse click presses a button in a desktop window of any shape', { skip }, async () => {
  const windows = [
    { what: 'wide, the column in its middle', viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 },
    { what: 'wide at a pixel ratio of 2', viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2 },
    { what: 'as narrow as the column', viewport: { width: 600, height: 800 }, deviceScaleFactor: 1 },
  ];
  for (const w of windows) {
    const { context, page, problems } = await openPage({ viewport: w.viewport, deviceScaleFactor: w.deviceScaleFactor });
    await load(page);
    await waitForFrame(page, `the title shows (${w.what})`, (f) => f.state.game.scene === 'TITLE');
    const button = await onPage(page, 0, -300);
    await page.mouse.click(button.x, button.y);
    await waitForFrame(page, `the click starts the tutorial (${w.what})`, (f) => f.state.game.mode === 'TUTORIAL');
    assert.deepEqual(problems, [], w.what);
    await context.close();
  }
});

test('a browser that keeps no records still plays, keeps them for the session and says why', { skip }, async () => {
  const cases = [
    {
      what: 'no IndexedDB',
      init: () => { delete window.indexedDB; },
      reason: /storage is turned off \(private mode or blocked site data\)/,
    },
    {
      what: 'opening the database is refused',
      init: () => {
        IDBFactory.prototype.open = function () { throw new DOMException('The operation is insecure.', 'SecurityError'); };
      },
      reason: /storage is turned off/,
    },
    {
      what: 'the database fails to open',
      init: () => {
        IDBFactory.prototype.open = function () {
          const request = { error: new DOMException('Internal error opening backing store', 'UnknownError') };
          setTimeout(() => request.onerror && request.onerror({ target: request, preventDefault() {} }), 20);
          return request;
        };
      },
      reason: /storage refused them/,
    },
    {
      what: 'the storage is full',
      init: () => {
        IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
      },
      reason: /storage is full/,
    },
  ];
  for (const c of cases) {
    const { context, page, problems } = await openPhone();
    await context.addInitScript(c.init);
    await load(page);
    const framesAt = await page.evaluate(() => Module._swiperun_frames());
    await page.waitForFunction((n) => Module._swiperun_frames() > n + 10, framesAt, { timeout: 10000 });
    await waitForFrame(page, `the title shows (${c.what})`, (f) => f.state.game.scene === 'TITLE');

    await tap(page, skipButton);
    await waitForFrame(page, `the tutorial is skipped (${c.what})`, (f) => f.state.game.unlock === 1);
    const notice = page.locator('#notice');
    await notice.waitFor({ state: 'visible', timeout: 10000 });
    const text = await notice.textContent();
    assert.match(text, /^Records cannot be kept in this browser: /, c.what);
    assert.match(text, c.reason, c.what);
    assert.match(text, /They last until the page is closed\.$/, c.what);
    // The game goes on with the unlock it made.
    await page.waitForTimeout(500);
    assert.equal((await latest(page)).state.game.unlock, 1, c.what);
    assert.ok(problems.every((p) => /records cannot be kept/.test(p)), `${c.what}: ${problems}`);
    await context.close();
  }
});

// Pictures for the README go where SWIPERUN_WEB_SHOTS says (docs/screenshots
// when they are renewed), else into a fresh folder of their own.
const shotsDir = process.env.SWIPERUN_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-web-shots-'));
async function shoot(page, name) {
  const picture = path.join(shotsDir, name);
  await page.screenshot({ path: picture });
  console.log(`screenshot: ${picture}`);
}

const androidAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
// At a pixel ratio of 1: the software renderer draws three times the pixels slowly.
const tallPhone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };

// Past the tutorial into the easy stage, where the pause switch shows.
async function startEasy(page) {
  await waitForFrame(page, 'the title shows', (f) => f.state.game.scene === 'TITLE');
  await tap(page, await onPage(page, 0, -430));
  await waitForFrame(page, 'the tutorial is skipped', (f) => f.state.game.unlock === 1);
  await page.waitForTimeout(500);
  await tap(page, await onPage(page, 0, 190));
  return waitForFrame(page, 'the easy run runs', (f) => f.state.game.mode === 'EASY' && f.state.game.moving, 30000);
}

async function startTutorial(page) {
  await waitForFrame(page, 'the title shows', (f) => f.state.game.scene === 'TITLE');
  await tap(page, await onPage(page, 0, -300));
  return waitForFrame(page, 'the runner runs', (f) => f.state.game.scene === 'GAME' && f.state.game.moving, 30000);
}

test('a phone held sideways: the game keeps its column, says to turn the phone, and swipes on the bars count', { skip }, async () => {
  const { context, page, problems } = await openPage({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  await load(page);
  assert.ok(await page.locator('#turn-hint').isVisible(), 'the hint to turn the phone shows');
  await startTutorial(page);
  const column = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().left);
  assert.ok(column > 200, 'the bars beside the column are wide');
  // On the left bar, well clear of the game's column.
  await swipe(page, { x: column / 3, y: 200 }, 140, 0);
  await waitForFrame(page, 'the swipe on the bar asks for a right turn', (f) => f.state.game.turnDir === 'right');
  await shoot(page, 'web-landscape.png');
  assert.deepEqual(problems, []);
  await context.close();
});

test('on a tall phone the switches sit at the screen edges, clear of the notch', { skip }, async () => {
  // Without a notch, and with 59 px of it at the top and 34 px of bar at the
  // bottom, as a phone reports them.
  for (const notch of [0, 59]) {
    const { context, page, problems } = await openPage(tallPhone);
    await context.addInitScript((top) => {
      document.addEventListener('DOMContentLoaded', () => {
        document.getElementById('safe-area').style.padding = `${top}px 0px ${top ? 34 : 0}px 0px`;
      });
    }, notch);
    await load(page);
    await startEasy(page);
    await page.waitForTimeout(2500);
    // The pause switch keeps its distance to the screen's top right corner
    // below the notch, not to the canvas's, 76 px further down on this phone.
    const fit = 390 / 640;
    await tap(page, { x: 390 - (320 - 260) * fit, y: notch + (568 - 520) * fit });
    await waitForFrame(page, `the switch under a notch of ${notch} px pauses`, (f) => f.state.game.pause === true);
    if (notch) await shoot(page, 'web-tall-phone-pause.png');
    assert.deepEqual(problems, [], `notch ${notch}`);
    await context.close();
  }
});

test('the hints name touch on a phone, keys on a desktop, and both once a phone has keys', { skip }, async () => {
  const cases = [
    { what: 'a phone', options: tallPhone, title: /^swipe: turn, jump, slide\ntilt: step aside · tap ‖: pause$/, page0: /^Swipe left\n/ },
    { what: 'a desktop', options: { viewport: { width: 1280, height: 800 } }, title: /arrow keys.*\n.*Q \/ E.*Esc: pause/, page0: /press ← \/ A/ },
  ];
  for (const c of cases) {
    const { context, page, problems } = await openPage(c.options);
    await load(page);
    const title = await waitForFrame(page, `the title shows (${c.what})`, (f) => f.state.hints && f.state.hints.Hint);
    assert.match(title.state.hints.Hint, c.title, c.what);
    assert.equal(await page.locator('#turn-hint').isVisible(), false, `${c.what}: upright, or no phone to turn`);
    const button = await onPage(page, 0, -300);
    if (c.options.hasTouch) await tap(page, button);
    else await page.mouse.click(button.x, button.y);
    const lesson = await waitForFrame(page, `the first lesson shows (${c.what})`, (f) => f.state.hints && f.state.hints.Text, 30000);
    assert.match(lesson.state.hints.Text, c.page0, `${c.what}: from the lesson's first frame on`);
    if (c.what === 'a phone') await shoot(page, 'web-touch-hints.png');
    assert.deepEqual(problems, [], c.what);
    await context.close();
  }
  // A keyboard joins the phone: its keys are named beside the swipes.
  const { context, page } = await openPage(tallPhone);
  await load(page);
  await waitForFrame(page, 'the title shows', (f) => f.state.hints && /^swipe:/.test(f.state.hints.Hint));
  await page.keyboard.press('ShiftLeft');
  await waitForFrame(page, 'the title names the keys too', (f) => /swipe or arrow keys/.test(f.state.hints.Hint));
  await context.close();
});

test('a pause says how to resume and its switch shows a play sign', { skip }, async () => {
  const { context, page, problems } = await openPhone();
  await load(page);
  await startEasy(page);
  await page.waitForTimeout(2500);  // past the start banner, for the picture
  const pauseSwitch = await onPage(page, 260, 520);
  await tap(page, pauseSwitch);
  const paused = await waitForFrame(page, 'the game pauses', (f) => f.state.game.pause === true);
  assert.equal(paused.state.icons.PauseButton, 'Play');
  assert.equal(paused.state.hints.ResumeHint, 'tap ▶ to resume');
  await page.waitForTimeout(300);
  await shoot(page, 'web-pause.png');
  await tap(page, pauseSwitch);
  const resumed = await waitForFrame(page, 'the game resumes', (f) => f.state.game.pause === false);
  assert.equal(resumed.state.icons.PauseButton, 'Pause');

  // Back from the background: paused, and the same words say how to go on.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const hidden = await waitForFrame(page, 'leaving the page pauses', (f) => f.state.game.pause === true);
  assert.equal(hidden.state.icons.PauseButton, 'Play');
  assert.equal(hidden.state.hints.ResumeHint, 'tap ▶ to resume');
  assert.deepEqual(problems, []);
  await context.close();

  // A desktop names its key.
  const desk = await openPage({ viewport: { width: 1280, height: 800 } });
  await load(desk.page);
  await waitForFrame(desk.page, 'the title shows', (f) => f.state.game.scene === 'TITLE');
  const skipAt = await onPage(desk.page, 0, -430);
  await desk.page.mouse.click(skipAt.x, skipAt.y);
  await waitForFrame(desk.page, 'the tutorial is skipped', (f) => f.state.game.unlock === 1);
  await desk.page.waitForTimeout(500);
  const easyAt = await onPage(desk.page, 0, 190);
  await desk.page.mouse.click(easyAt.x, easyAt.y);
  await waitForFrame(desk.page, 'the easy run runs', (f) => f.state.game.mode === 'EASY' && f.state.game.moving, 30000);
  await desk.page.keyboard.press('Escape');
  const keyPause = await waitForFrame(desk.page, 'Esc pauses', (f) => f.state.game.pause === true);
  assert.equal(keyPause.state.hints.ResumeHint, 'press Esc to resume');
  assert.equal(keyPause.state.icons.PauseButton, 'Play');
  await desk.context.close();
});

test('the back key of an Android phone opens the quit window; "no" closes it, "yes" leaves the page', { skip }, async () => {
  const { context, page, problems } = await openPage({ ...tallPhone, userAgent: androidAgent });
  await page.goto('about:blank');
  await load(page);
  await waitForFrame(page, 'the title shows', (f) => f.state.game.scene === 'TITLE');
  // A tap on the logo, where no button is, arms the back key.
  await tap(page, await onPage(page, 0, 400));
  await page.waitForFunction(() => history.state && history.state.swiperun === 'back');
  await page.goBack({ timeout: 5000 }).catch(() => {});
  await waitForFrame(page, 'the back key opens the quit window', (f) => f.state.game.exitWindow === true);
  assert.ok(page.url().startsWith(baseUrl), 'the page stays');
  await page.waitForTimeout(300);
  await shoot(page, 'web-android-back.png');

  await tap(page, await onPage(page, 120, -60));
  await waitForFrame(page, '"no" closes it', (f) => f.state.game.exitWindow === false);
  await page.waitForFunction(() => history.state && history.state.swiperun === 'back');
  await page.goBack({ timeout: 5000 }).catch(() => {});
  await waitForFrame(page, 'the back key opens it again', (f) => f.state.game.exitWindow === true);

  await tap(page, await onPage(page, -120, -60));
  await page.waitForURL('about:blank', { timeout: 10000 });
  assert.deepEqual(problems, []);
  await context.close();

  // Elsewhere the page adds nothing to the history.
  const other = await openPage(tallPhone);
  await load(other.page);
  await waitForFrame(other.page, 'the title shows', (f) => f.state.game.scene === 'TITLE');
  const before = await other.page.evaluate(() => history.length);
  await tap(other.page, await onPage(other.page, 0, 400));
  await other.page.waitForTimeout(300);
  assert.equal(await other.page.evaluate(() => history.length), before);
  const frame = await latest(other.page);
  assert.equal(frame.state.game.exitWindow, false);
  await other.context.close();
});

test('a hit buzzes the phone, and the page is quiet until the first tap starts the sound', { skip }, async () => {
  const { context, page, problems } = await openPage(tallPhone);
  await context.addInitScript(() => {
    // Sound as iOS's browser allows it: only once a finger lifts (or on a
    // click or a key), and a try before that is refused with a warning.
    const Audio = window.AudioContext;
    window.AudioContext = class extends Audio {
      constructor(...args) {
        super(...args);
        this.suspend();
      }
      resume() {
        if (!navigator.userActivation.isActive || (window.event && window.event.type === 'touchstart')) {
          console.warn('The AudioContext was not allowed to start. It must be resumed after a user gesture.');
          return Promise.resolve();
        }
        return super.resume();
      }
    };
    window.buzzes = [];
    Object.defineProperty(Navigator.prototype, 'vibrate', { value: (ms) => { window.buzzes.push(ms); return true; }, configurable: true });
  });
  const noise = [];
  let tapped = false;
  page.on('console', (m) => {
    if (!tapped && (m.type() === 'warning' || m.type() === 'error')) noise.push(m.text());
  });
  await load(page);
  await waitForFrame(page, 'the title shows', (f) => f.state.game.scene === 'TITLE');
  await page.waitForTimeout(1000);
  assert.deepEqual(noise, [], 'nothing warned before the first tap');
  tapped = true;
  await tap(page, await onPage(page, 0, -300));
  await page.waitForFunction(() => AL.currentCtx.audioCtx.state === 'running', null, { timeout: 10000 });
  // The tutorial's first corner, not taken: the wall costs a life.
  const hit = await waitForFrame(page, 'the runner hits the wall', (f) => f.state.game.scene === 'HITWALL1', 40000);
  assert.ok(hit.state.game.life >= 0);
  await page.waitForFunction(() => window.buzzes.length > 0, null, { timeout: 5000 });
  assert.ok((await page.evaluate(() => window.buzzes))[0] > 0, 'a short buzz');
  assert.deepEqual(problems, []);
  await context.close();
});

// Where the title, the result window and the badge have them (assets/scenes/main.json).
const endlessWindow = [0, -185];
const resultWatch = [190, 290];
const badge = [85, 400];  // the badge's red, beside its word
const lastReplay = '/save/replays/infinite-last.replay';
const bestReplay = '/save/replays/infinite-best.replay';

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
    // The first frame of the latest session that matches.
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
    // The latest frame once `count` more have come.
    async later(count) {
      await read();
      const seen = sessions.length;
      const frames = sessions[seen - 1].length;
      return this.until(`${count} frames more`, (f) => sessions.length > seen || sessions[seen - 1].length >= frames + count)
        .then(() => sessions[sessions.length - 1][sessions[sessions.length - 1].length - 1]);
    },
  };
}

// The colour the canvas shows around a point, read from a screenshot.
async function colourAt(page, at) {
  const p = await onPage(page, ...at);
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

test('a run is watched in the same canvas and left for a fresh title, and its replay outlasts a reload', { skip }, async () => {
  const { context, page, problems } = await openPage({ ...tallPhone, userAgent: androidAgent });
  page.on('console', (m) => {
    if (/warning: replay/.test(m.text())) problems.push(m.text());
  });
  await page.goto('about:blank');
  await load(page);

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
  await load(page);
  trace = traceOf(page);
  const records = [900, 800, 700];
  await trace.until('the title shows the endless modes open', (f) => f.game.scene === 'TITLE' && f.game.unlock === 4);
  assert.ok(!isBadgeRed(await colourAt(page, badge)), 'no badge on the title');

  // An endless run that takes no turn ends at its second wall, in about 20 s.
  const savesAtStart = await page.evaluate(() => Module.swiperunSaves);
  await tap(page, await onPage(page, ...endlessWindow));
  const started = await trace.until('the endless run starts', (f) => f.game.mode === 'INFINITE');
  const result = await trace.until('its result is in', (f) => f.game.scene === 'RESULT' && f.game.task === 3, 60000);
  assert.deepEqual(result.game.records[3], records, 'a score below the records');
  await page.waitForFunction((n) => Module.swiperunSaves > n, savesAtStart, { timeout: 10000 });
  const kept = await page.evaluate(() => Module.FS.readdir('/save/replays').filter((n) => n.endsWith('.replay')).sort());
  assert.deepEqual(kept, ['infinite-best.replay', 'infinite-last.replay']);
  const savesBefore = await page.evaluate(() => Module.swiperunSaves);

  await tap(page, await onPage(page, ...resultWatch));
  await page.waitForFunction((file) => Module.swiperunReplay === file, lastReplay, { timeout: 10000 });
  // The same world, frame for frame: the title, the tap and the run's start.
  const compared = started.frame + 120;
  await trace.until(`the replay reaches frame ${compared}`, (f, session) => session === 1 && f.frame === compared, 30000);
  const [run, replay] = trace.sessions;
  for (let frame = 0; frame <= compared; ++frame)
    assert.deepEqual(replay[frame].game, run[frame].game, `frame ${frame} of the replay is the run's`);
  assert.ok(isBadgeRed(await colourAt(page, badge)), 'the replay badge shows');

  await tap(page, await onPage(page, 0, 0));
  await page.waitForFunction(() => Module.swiperunReplay === '', null, { timeout: 10000 });
  const title = await trace.until('a fresh title', (f, session) => session === 2 && f.game.scene === 'TITLE' && f.frame > 30);
  assert.equal(title.game.mode, 'NONE', 'no run of the replay goes on');
  assert.deepEqual(title.game.records[3], records);
  assert.ok(!isBadgeRed(await colourAt(page, badge)), 'the badge is gone');
  assert.equal(await page.evaluate(() => Module.swiperunSaves), savesBefore, 'watching wrote nothing to the storage');

  // After a reload the replay comes back from the browser's storage, and
  // the stage window offers it: focused by Tab, watched with Enter.
  await load(page);
  trace = traceOf(page);
  await trace.until('the title shows again', (f) => f.game.scene === 'TITLE');
  let focused = null;
  for (let tabs = 0; tabs < 12 && focused !== 'Watch'; ++tabs) {
    await page.keyboard.press('Tab');
    focused = (await trace.later(3)).focus;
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

  // A replay named in the address plays from the start; leaving it ends
  // the page's frames, as it ends the desktop program.
  await page.goto(`${baseUrl}?trace=-&replay=${bestReplay}`);
  await page.waitForFunction((file) => window.Module && Module.firstFrameAt && Module.swiperunReplay === file, bestReplay, { timeout: 30000 });
  await tap(page, await onPage(page, 0, 0));
  await page.waitForFunction(() => Module.stoppedBecause === 'replay', null, { timeout: 10000 });
  assert.deepEqual(problems, []);
  await context.close();
});
