// Draws the page's app icons in the game's colours: two of its yellow swipe
// arrows, one over the other, outlined in black as the game outlines its
// text, above an orange lane on the night blue of its panels. Nothing is
// downloaded.
//   node web/icons.js <out folder>   writes icon-192.png and icon-512.png
// Both are full-bleed squares whose drawing stays inside the middle circle
// of 80 % of their width, so a launcher may cut them to any mask shape.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const colours = {
  panel: [0x1c, 0x2c, 0x4e],
  lane: [0xff, 0x7a, 0x1a],
  arrow: [0xff, 0xe1, 0x4d],
  outline: [0, 0, 0],
};

// Signed distances in the unit square (0..1, y down); negative is inside.
function box(x, y, cx, cy, hw, hh) {
  const dx = Math.abs(x - cx) - hw;
  const dy = Math.abs(y - cy) - hh;
  return Math.max(dx, dy) > 0 ? Math.hypot(Math.max(dx, 0), Math.max(dy, 0)) : Math.max(dx, dy);
}

// A chevron pointing up: two thick strokes meeting at the top.
function chevron(x, y, tipY) {
  const d = (ax, ay, bx, by) => {
    const px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
    const t = Math.max(0, Math.min(1, (px * vx + py * vy) / (vx * vx + vy * vy)));
    return Math.hypot(px - vx * t, py - vy * t);
  };
  return Math.min(d(0.5, tipY, 0.3, tipY + 0.2), d(0.5, tipY, 0.7, tipY + 0.2)) - 0.06;
}

// Painted back to front: the lane, then the lower chevron, then the upper
// one over it, each with its black outline.
function colourAt(x, y) {
  let colour = box(x, y, 0.5, 0.76, 0.24, 0.04) < 0 ? colours.lane : colours.panel;
  for (const tipY of [0.43, 0.2]) {
    const d = chevron(x, y, tipY);
    if (d < 0) colour = colours.arrow;
    else if (d < 0.03) colour = colours.outline;
  }
  return colour;
}

// Four by four samples a pixel keep the edges smooth.
function draw(size) {
  const rgba = Buffer.alloc(size * size * 4);
  const n = 4;
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < n; ++sy) {
        for (let sx = 0; sx < n; ++sx) {
          const c = colourAt((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
          sum[0] += c[0]; sum[1] += c[1]; sum[2] += c[2];
        }
      }
      const o = (py * size + px) * 4;
      for (let i = 0; i < 3; ++i) rgba[o + i] = Math.round(sum[i] / (n * n));
      rgba[o + 3] = 255;
    }
  }
  return rgba;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

module.exports = { draw, png };

if (require.main === module) {
  const out = process.argv[2] || '.';
  fs.mkdirSync(out, { recursive: true });
  for (const size of [192, 512]) fs.writeFileSync(path.join(out, `icon-${size}.png`), png(size, draw(size)));
}
