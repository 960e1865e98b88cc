// Draws the brand marks as RGBA PNGs: a rounded tile bearing a blue broken circle.
// The two 128 x 128 marks (white for the light appearance, dark for the dark one) and
// the 44 x 44 menu-bar icon (the same mark on a dark tile) all come from here.
// Run with `node scripts/brand-images.mjs`; the PNGs are committed.
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

// Proportions of the 128-pixel mark; other sizes scale them.
const MARK = { size: 128, tileRadius: 28, ring: { cx: 64, cy: 64, r: 33, half: 6.5 } };
// The gap sits at the upper right, between these angles (degrees, y down).
const GAP_FROM = -80;
const GAP_TO = -20;
const BLUE = [0x0a, 0x84, 0xff];
const SAMPLES = 4;

function scaled(size) {
  const k = size / MARK.size;
  const { cx, cy, r, half } = MARK.ring;
  return { size, tileRadius: MARK.tileRadius * k, ring: { cx: cx * k, cy: cy * k, r: r * k, half: half * k } };
}

function insideTile(mark, x, y) {
  const r = mark.tileRadius;
  const qx = Math.max(r - x, 0, x - (mark.size - r));
  const qy = Math.max(r - y, 0, y - (mark.size - r));
  return qx * qx + qy * qy <= r * r;
}

function onRing({ ring }, x, y) {
  const dx = x - ring.cx;
  const dy = y - ring.cy;
  const angle = (Math.atan2(dy, dx) * 180) / Math.PI;
  if (angle < GAP_FROM || angle > GAP_TO) {
    return Math.abs(Math.hypot(dx, dy) - ring.r) <= ring.half;
  }
  // Inside the gap only the round caps at the two ends reach.
  return [GAP_FROM, GAP_TO].some((deg) => {
    const a = (deg * Math.PI) / 180;
    const ex = ring.cx + ring.r * Math.cos(a);
    const ey = ring.cy + ring.r * Math.sin(a);
    return Math.hypot(x - ex, y - ey) <= ring.half;
  });
}

function render(size, tileRgb) {
  const mark = scaled(size);
  const rows = [];
  for (let py = 0; py < size; py++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let px = 0; px < size; px++) {
      let tile = 0;
      let covered = 0;
      for (let sy = 0; sy < SAMPLES; sy++) {
        for (let sx = 0; sx < SAMPLES; sx++) {
          const x = px + (sx + 0.5) / SAMPLES;
          const y = py + (sy + 0.5) / SAMPLES;
          if (insideTile(mark, x, y)) {
            tile++;
            if (onRing(mark, x, y)) covered++;
          }
        }
      }
      const n = SAMPLES * SAMPLES;
      const alpha = tile / n;
      const share = tile ? covered / tile : 0;
      const o = 1 + px * 4;
      for (let c = 0; c < 3; c++) {
        row[o + c] = Math.round(tileRgb[c] * (1 - share) + BLUE[c] * share);
      }
      row[o + 3] = Math.round(alpha * 255);
    }
    rows.push(row);
  }
  return png(size, Buffer.concat(rows));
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

function png(size, raw) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const DARK_TILE = [0x23, 0x23, 0x26];
const out = new URL('../src/assets/', import.meta.url);
writeFileSync(new URL('brand-light.png', out), render(128, [0xff, 0xff, 0xff]));
writeFileSync(new URL('brand-dark.png', out), render(128, DARK_TILE));
writeFileSync(new URL('../../src/menubar/tray_icon.png', import.meta.url), render(44, DARK_TILE));
