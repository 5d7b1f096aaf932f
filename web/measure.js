// Measures the browser build against its targets and prints the figures:
// the page's download (as it is, and compressed as make serve sends it),
// the first frame after loading on a throttled 4G link (9 Mbit/s down,
// 85 ms round trips) with an empty cache, and the frame rate of a
// self-playing run, in Debian's headless Chromium at 540 x 960 and on an
// emulated phone (390 x 844 at pixel ratio 3). Headless
// Chromium's own display refresh runs below 60 Hz here, so the time each
// frame keeps the page busy is given too.
//   node web/measure.js [build folder]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { createServer } = require('./serve.js');
const { chromium } = require('./node_modules/playwright-core');

const buildDir = path.resolve(process.argv[2] || path.join(__dirname, '../build-web'));
const files = ['index.html', 'index.js', 'index.wasm', 'index.data'];
const fourG = { offline: false, latency: 85, downloadThroughput: (9e6 / 8), uploadThroughput: (9e6 / 8) };

function megabytes(bytes) { return (bytes / 1048576).toFixed(2) + ' MB'; }

async function main() {
  let total = 0, gzip = 0, brotli = 0;
  for (const name of files) {
    const data = fs.readFileSync(path.join(buildDir, name));
    const sizes = {
      plain: data.length,
      gzip: zlib.gzipSync(data, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    };
    total += sizes.plain;
    gzip += sizes.gzip;
    brotli += sizes.brotli;
    console.log(`  ${name.padEnd(11)} ${megabytes(sizes.plain)}, ${megabytes(sizes.gzip)} gzip, ${megabytes(sizes.brotli)} brotli`);
  }
  console.log(`download: ${megabytes(total)} (${megabytes(gzip)} gzip-compressed, ${megabytes(brotli)} brotli); ` +
    'target 1 MB compressed');
  const server = createServer(buildDir);
  await server.warmed;
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    if (!process.env.SWIPERUN_NO_THROTTLE) await cdp.send('Network.emulateNetworkConditions', fourG);
    let sent = 0;
    cdp.on('Network.loadingFinished', (e) => { sent += e.encodedDataLength; });
    await page.goto(url + '?autoplay&seed=3');
    await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 30000 });
    const timing = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return { firstFrame: Module.firstFrameAt, loaded: nav.loadEventEnd, downloaded: window.swiperunLoading ? swiperunLoading.downloadedAt : NaN };
    });
    console.log(`first frame on 4G: ${(timing.firstFrame / 1000).toFixed(2)} s after navigation, ` +
      `${((timing.firstFrame - timing.loaded) / 1000).toFixed(2)} s after the load event; target 4 s`);
    console.log(`sent over the wire before the first frame: ${megabytes(sent)}, all of it in ` +
      `${(timing.downloaded / 1000).toFixed(2)} s`);
    await cdp.send('Network.emulateNetworkConditions', { ...fourG, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    await reportRate('540 x 960', page);
    // One game at a time: two pages would share the browser's GL process.
    await context.close();

    // A phone: 390 x 844 CSS pixels at pixel ratio 3, the page's canvas
    // 1170 x 2532 device pixels; the 3D view's resolution adapts to it.
    const phone = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
    });
    const phonePage = await phone.newPage();
    await phonePage.goto(url + '?autoplay&seed=3');
    await phonePage.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 30000 });
    await reportRate('390 x 844 at pixel ratio 3', phonePage);
  } finally {
    await browser.close();
    server.close();
  }
}

// The game's frame rate in a self-playing run, once the pilot has tapped
// the title away and the quality has had time to settle; the time each
// frame keeps the page busy; and how many frames came 50 ms or more after
// the one before, where the game's frame time is capped and play slows.
async function reportRate(label, page) {
  await page.waitForTimeout(8000);
  const rate = await page.evaluate(async () => {
    let busy = 0, started = 0;
    Module.preMainLoop = () => { started = performance.now(); };
    Module.postMainLoop = () => { busy += performance.now() - started; };
    const frames0 = Module._swiperun_frames();
    const t0 = performance.now();
    let ticks = 0, capped = 0, last = t0;
    await new Promise((resolve) => {
      function tick(now) {
        ++ticks;
        if (now - last >= 50) ++capped;
        last = now;
        if (now - t0 < 5000) requestAnimationFrame(tick); else resolve();
      }
      requestAnimationFrame(tick);
    });
    const seconds = (performance.now() - t0) / 1000;
    const frames = Module._swiperun_frames() - frames0;
    return { game: frames / seconds, display: ticks / seconds, busy: busy / frames, capped, ticks };
  });
  console.log(`${label}: frame rate ${rate.game.toFixed(1)} frames per second of the game ` +
    `(the page's display refresh: ${rate.display.toFixed(1)}); target 60`);
  console.log(`${label}: frame cost ${rate.busy.toFixed(2)} ms of the page's time a frame ` +
    `(room for ${(1000 / rate.busy).toFixed(0)} frames per second); ` +
    `${rate.capped} of ${rate.ticks} frames at the 50 ms cap`);
}

main().catch((e) => { console.error(e); process.exit(1); });
