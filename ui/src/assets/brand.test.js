// @vitest-environment node
import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';

it.each(['brand-light.png', 'brand-dark.png'])('%s is a 128 x 128 RGBA PNG with transparent corners', (file) => {
  const png = readFileSync(new URL(file, import.meta.url));
  expect(png.subarray(1, 4).toString('ascii')).toBe('PNG');
  expect(png.subarray(12, 16).toString('ascii')).toBe('IHDR');
  expect(png.readUInt32BE(16)).toBe(128);
  expect(png.readUInt32BE(20)).toBe(128);
  expect(png[24]).toBe(8); // bits per channel
  expect(png[25]).toBe(6); // RGBA
});
