// The interface font the page packs (web/font-subset.js): every letter the
// game's texts can show must still have its glyph, read from the cut font's
// own character map, and the cut must actually have left most of it behind.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const buildDir = process.env.SWIPERUN_WEB_BUILD || path.join(root, 'build-web');
const packed = path.join(buildDir, 'fonts/DejaVuSans-Bold.ttf');
const whole = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf';
const { unicodes } = require(path.join(root, 'web/font-subset.js'));

const skip = !fs.existsSync(packed) ? `${packed} is missing (make web)` : false;

// The glyph of each letter of the Basic Multilingual Plane, from the
// format 4 table of a TrueType font's character map.
function glyphsOf(font) {
  const tables = new Map();
  for (let i = 0, n = font.readUInt16BE(4); i < n; ++i) {
    const at = 12 + i * 16;
    tables.set(font.toString('latin1', at, at + 4), font.readUInt32BE(at + 8));
  }
  const cmap = tables.get('cmap');
  assert.ok(cmap !== undefined, 'a character map');
  let table = null;
  for (let i = 0, n = font.readUInt16BE(cmap + 2); i < n; ++i) {
    const at = cmap + 4 + i * 8;
    const offset = cmap + font.readUInt32BE(at + 4);
    if (font.readUInt16BE(offset) === 4) table = offset;
  }
  assert.ok(table !== null, 'a format 4 character map');
  const segments = font.readUInt16BE(table + 6) / 2;
  const ends = table + 14;
  const starts = ends + segments * 2 + 2;
  const deltas = starts + segments * 2;
  const ranges = deltas + segments * 2;
  return (c) => {
    for (let s = 0; s < segments; ++s) {
      if (c > font.readUInt16BE(ends + s * 2)) continue;
      const start = font.readUInt16BE(starts + s * 2);
      if (c < start) return 0;
      const delta = font.readInt16BE(deltas + s * 2);
      const rangeOffset = font.readUInt16BE(ranges + s * 2);
      if (rangeOffset === 0) return (c + delta) & 0xffff;
      const glyph = font.readUInt16BE(ranges + s * 2 + rangeOffset + (c - start) * 2);
      return glyph === 0 ? 0 : (glyph + delta) & 0xffff;
    }
    return 0;
  };
}

test('the packed font keeps every letter the game can show, and little else', { skip }, () => {
  const font = fs.readFileSync(packed);
  const glyph = glyphsOf(font);
  const wholeGlyph = glyphsOf(fs.readFileSync(whole));
  const wanted = unicodes([path.join(root, 'assets'), path.join(root, 'src')]);
  // Letters outside ASCII that the game's own texts use today.
  for (const c of ['A', '—', '·', '←', '→', '↑', '↓']) {
    assert.ok(wanted.includes(c.codePointAt(0)), `${c} is looked for`);
    assert.notEqual(wholeGlyph(c.codePointAt(0)), 0, `${c} is in the whole font`);
  }
  const missing = wanted.filter((c) => wholeGlyph(c) !== 0 && glyph(c) === 0);
  assert.deepEqual(missing.map((c) => c.toString(16)), [], 'letters without a glyph in the packed font');
  assert.equal(glyph('Ж'.codePointAt(0)), 0, 'a script the game never writes in is left out');
  assert.ok(font.length * 5 < fs.statSync(whole).size, `${font.length} bytes of ${fs.statSync(whole).size}`);
});
