// What the browser test files share: where the page's build is, the server
// that `make serve` runs, and Debian's Chromium through playwright-core,
// or the reason the browser cases are skipped on this machine.
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const buildDir = process.env.SWIPERUN_WEB_BUILD || path.join(root, 'build-web');
const chromiumPath = '/usr/bin/chromium';
const { createServer } = require(path.join(root, 'web/serve.js'));

// False when Chromium and the build's `needed` file are there, else why not.
function browserSkip(needed) {
  if (!fs.existsSync(chromiumPath)) return `${chromiumPath} is not installed`;
  if (!fs.existsSync(path.join(buildDir, needed))) return `${buildDir}/${needed} is missing (make web)`;
  return false;
}

function chromiumFor(skip) {
  return skip ? {} : require(path.join(root, 'web/node_modules/playwright-core'));
}

module.exports = { root, buildDir, chromiumPath, createServer, browserSkip, chromiumFor };
