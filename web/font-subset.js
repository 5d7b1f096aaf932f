// Cuts the interface font down to the letters the game can show, for the
// page's data package: the whole font is 0.7 MB, almost all of it scripts
// the game never writes in. Kept: printable ASCII, Latin-1, the general
// punctuation and arrows, the replacement mark the text code draws for bad
// input, and every other letter that appears in the game's own texts (its
// assets and sources), so a new text cannot lose a letter unnoticed. The
// hinting goes too: the game's rasteriser does not read it.
//   node web/font-subset.js <font.ttf> <out.ttf> <folder>...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const ranges = [[0x20, 0x7e], [0xa0, 0xff], [0x2010, 0x2027], [0x2190, 0x2193], [0xfffd, 0xfffd]];
const textFile = /\.(json|cpp|h)$/;

// Every letter outside ASCII in the files under `folders`.
function lettersUsed(folders) {
  const letters = new Set();
  const visit = (entry) => {
    const stat = fs.statSync(entry);
    if (stat.isDirectory()) {
      for (const name of fs.readdirSync(entry)) visit(path.join(entry, name));
    } else if (textFile.test(entry)) {
      for (const c of fs.readFileSync(entry, 'utf8')) if (c.codePointAt(0) > 0x7e) letters.add(c.codePointAt(0));
    }
  };
  folders.forEach(visit);
  return letters;
}

function unicodes(folders) {
  const all = new Set(lettersUsed(folders));
  for (const [from, to] of ranges) for (let c = from; c <= to; ++c) all.add(c);
  return [...all].sort((a, b) => a - b);
}

module.exports = { unicodes };

if (require.main === module) {
  const [font, out, ...folders] = process.argv.slice(2);
  if (!font || !out) {
    console.error('usage: node web/font-subset.js <font.ttf> <out.ttf> <folder>...');
    process.exit(2);
  }
  fs.mkdirSync(path.dirname(path.resolve(out)), { recursive: true });
  const list = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-font-')), 'unicodes.txt');
  fs.writeFileSync(list, unicodes(folders).map((c) => c.toString(16)).join('\n') + '\n');
  try {
    execFileSync(process.env.SWIPERUN_PYFTSUBSET || 'pyftsubset', [font, `--unicodes-file=${list}`, `--output-file=${out}`,
      '--no-hinting', '--layout-features=kern', '--name-IDs=*', '--notdef-outline'], { stdio: 'inherit' });
  } finally {
    fs.rmSync(path.dirname(list), { recursive: true, force: true });
  }
}
