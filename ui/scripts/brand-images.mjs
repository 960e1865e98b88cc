// Draws the two brand marks (128 x 128 RGBA PNG): a rounded tile bearing a
// blue broken circle, white for the light appearance and dark for the dark one.
// Run with `node scripts/brand-images.mjs`; the PNGs are committed.
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const SIZE = 128;
const TILE_RADIUS = 28;
const RING = { cx: 64, cy: 64, r: 33, half: 6.5 };
// The gap sits at the upper right, between these angles (degrees, y down).
const GAP_FROM = -80;
const GAP_TO = -20;
const BLUE = [0x0a, 0x84, 0xff];
const SAMPLES = 4;

function insideTile(x, y) {
  const r = TILE_RADIUS;
  const qx = Math.max(r - x, 0, x - (SIZE - r));
  const qy = Math.max(r - y, 0, y - (SIZE - r));
  return qx * qx + qy * qy <= r * r;
}

function onRing(x, y) {
  const dx = x - RING.cx;
  const dy = y - RING.cy;
  const angle = (Math.atan2(dy, dx) * 180) / Math.PI;
  if (angle < GAP_FROM || angle > GAP_TO) {
    return Math.abs(Math.hypot(dx, dy) - RING.r) <= RING.half;
  }
  // Inside the gap only the round caps at the two ends reach.
  return [GAP_FROM, GAP_TO].some((deg) => {
    const a = (deg * Math.PI) / 180;
    const ex = RING.cx + RING.r * Math.cos(a);
    const ey = RING.cy + RING.r * Math.sin(a);
    return Math.hypot(x - ex, y - ey) <= RING.half;
  });
}

function render(tileRgb) {
  const rows = [];
  for (let py = 0; py < SIZE; py++) {
    const row = Buffer.alloc(1 + SIZE * 4);
    for (let px = 0; px < SIZE; px++) {
      let tile = 0;
      let mark = 0;
      for (let sy = 0; sy < SAMPLES; sy++) {
        for (let sx = 0; sx < SAMPLES; sx++) {
          const x = px + (sx + 0.5) / SAMPLES;
          const y = py + (sy + 0.5) / SAMPLES;
          if (insideTile(x, y)) {
            tile++;
            if (onRing(x, y)) mark++;
          }
        }
      }
      const n = SAMPLES * SAMPLES;
      const alpha = tile / n;
      const share = tile ? mark / tile : 0;
      const o = 1 + px * 4;
      for (let c = 0; c < 3; c++) {
        row[o + c] = Math.round(tileRgb[c] * (1 - share) + BLUE[c] * share);
      }
      row[o + 3] = Math.round(alpha * 255);
    }
    rows.push(row);
  }
  return png(Buffer.concat(rows));
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function png(raw) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(SIZE, 0);
  header.writeUInt32BE(SIZE, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const out = new URL('../src/assets/', import.meta.url);
writeFileSync(new URL('brand-light.png', out), render([0xff, 0xff, 0xff]));
writeFileSync(new URL('brand-dark.png', out), render([0x23, 0x23, 0x26]));
