// The Documents, Space map and Screenshots screens in the real program on a fixture home with
// screenshots on the Desktop and in Downloads (real PNG files, so the sips stand-in makes real
// thumbnails), two copies of one file, a large file, a sparse disk image, a projects folder and names that
// would be markup or break a selector if they were ever spliced into one. Each screen
// is opened with the native side's own answers, one thing is removed from each through its
// confirmation, and the disk is checked for what went and what stayed. No screen may fall into
// the error boundary and no command may be rejected. Screenshots land in the screens folder.
//
//   node storagetools.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import assert from 'node:assert/strict';
import {
  ERROR_BOUNDARY,
  REFUSED,
  SHOWN_BYTES,
  WATCH_REFUSALS,
  button,
  byRole,
  byText,
  nav,
  startDriver,
  waitFor,
  xpathText,
} from './driver.mjs';
import { exists as present, fixtureRun, scanFromOnboarding } from './fixture.mjs';

const { program, out, h, step, at, layOut, put, writeSettings, history, runShowingFailure } = fixtureRun('storagetools');

// What the home holds besides the layout. The screenshots newest first, as the listing
// answers them; each with its own size and colour, so a thumbnail shows whose it is.
const SHOTS = [
  { path: 'Desktop/Screenshot 2026-03-14 at 10.02.11.png', width: 800, height: 500, colour: [10, 132, 255] },
  { path: 'Desktop/Screenshot 2026-03-12 at 16.40.02.png', width: 720, height: 450, colour: [191, 90, 242] },
  { path: 'Downloads/Screen Shot 2026-01-05 at 08.00.00.png', width: 640, height: 400, colour: [52, 199, 89] },
];
const COPIES = ['Documents/report copy.pdf', 'Downloads/report copy.pdf'];
const LARGE = 'Movies/holiday.mov';
// Two gibibytes long and holding no data: listed at its length, yet no move or deletion gives
// back more than the room it takes.
const SPARSE = { path: 'Downloads/disk.dmg', length: 2 ** 31 };
const PROJECT = { folder: 'Projects', remove: 'Projects/old build.zip', keep: 'Projects/notes.txt' };
const HOSTILE = { quoted: 'Projects/a"b].png', markup: 'Downloads/<img src=x onerror=alert(1)>.zip' };
const FILES = [
  [COPIES[0], 1_500_000, 'r'],
  [COPIES[1], 1_500_000, 'r'],
  [PROJECT.remove, 2_000_000, 'z'],
  [PROJECT.keep, 2_000, 'n'],
  [HOSTILE.quoted, 1_000_000, 'q'],
  [HOSTILE.markup, 600_000, 'm'],
];

const exists = (relative) => present(at(relative));
const trashed = () => fs.readdirSync(at('.Trash')).sort();

// A real PNG of one colour: what a screenshot file is to the thumbnail renderer.
const CRC = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const out = Buffer.alloc(body.length + 8);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), body.length + 4);
  return out;
}
function png(width, height, [r, g, b]) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3);
  const pixels = zlib.deflateSync(Buffer.concat(Array.from({ length: height }, () => row)));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', pixels),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The size and the top left pixel of a PNG as the thumbnail renderer writes it (8 bits per
// channel, RGB or RGBA). The first pixel of the first row is stored unfiltered whatever the
// row's filter, since everything it would be predicted from is zero.
function pngFacts(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  const idat = [];
  let facts;
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString('ascii');
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') facts = { width: data.readUInt32BE(0), height: data.readUInt32BE(4), depth: data[8], kind: data[9] };
    if (type === 'IDAT') idat.push(data);
    at += length + 12;
  }
  assert.ok(facts && facts.depth === 8 && (facts.kind === 2 || facts.kind === 6), 'an 8-bit RGB(A) PNG');
  const pixels = zlib.inflateSync(Buffer.concat(idat));
  return { width: facts.width, height: facts.height, first: [...pixels.subarray(1, 4)] };
}

// The listing orders by when a file came into being, which a test cannot set afterwards:
// the oldest is written first, and each one again until the clock has moved on past the
// one before, so no two share a millisecond.
function writeInOrder(files) {
  let previous = -1n;
  for (const [relative, bytes] of files) {
    for (;;) {
      fs.rmSync(at(relative), { force: true });
      fs.writeFileSync(at(relative), bytes);
      const born = fs.statSync(at(relative), { bigint: true }).birthtimeNs / 1_000_000n;
      if (born > previous) {
        previous = born;
        break;
      }
    }
  }
}

function buildHome() {
  layOut();
  writeInOrder([...SHOTS].reverse().map((s) => [s.path, png(s.width, s.height, s.colour)]));
  for (const [relative, bytes, fill] of FILES) put(relative, Buffer.alloc(bytes, fill));
  // The copy in Downloads is the older one, so the one in Documents is kept.
  const older = new Date(Date.now() - 3 * 86_400_000);
  fs.utimesSync(at(COPIES[1]), older, older);
  // Large by the room it takes, allocated without being written.
  fs.writeFileSync(at(LARGE), '');
  execFileSync('/usr/bin/fallocate', ['-l', '100000000', at(LARGE)]);
  fs.writeFileSync(at(SPARSE.path), '');
  fs.truncateSync(at(SPARSE.path), SPARSE.length);
  writeSettings();
}

// Whether the space map's file row for a path has been lit since this ran.
const WATCH_LIGHT = `
  const [path, done] = arguments;
  window.__lit = false;
  new MutationObserver((changes, observer) => {
    for (const { target } of changes) {
      if (target.dataset?.path === path && /amber-soft/.test(target.getAttribute('style') ?? '')) {
        window.__lit = true;
        observer.disconnect();
      }
    }
  }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['style'] });
  done(true);`;
const LIT = 'arguments[arguments.length - 1](window.__lit);';
// Whether every scrolled box of the page stays where it is over two frames.
const SCROLL_STILL = `
  const done = arguments[arguments.length - 1];
  const where = () => [...document.querySelectorAll('*')].filter((e) => e.scrollHeight > e.clientHeight).map((e) => e.scrollTop).join();
  const before = where();
  requestAnimationFrame(() => requestAnimationFrame(() => done(where() === before)));`;

const rowAt = (role, text) => `//*[@role=${JSON.stringify(role)} and .//*[contains(normalize-space(.), ${JSON.stringify(text)})]]`;

let session;
async function main() {
  buildHome();
  const driver = await startDriver(h);
  session = await driver.newSession(program);

  const noFault = async (what) => {
    assert.deepEqual(await session.findAll(ERROR_BOUNDARY), [], `${what} fell into the error boundary`);
    assert.deepEqual(await session.run(REFUSED), [], `${what}: a command was rejected`);
  };
  // Confirms the dialog, waits for the summary and goes back to the screen it came from.
  const confirmAndReturn = async (title, confirm) => {
    await session.waitFor(`//*[@role="dialog"]//h2[normalize-space(.)=${JSON.stringify(title)}]`);
    await session.click(`//*[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(confirm)}]`);
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 60000);
    await session.click(button('Done'));
  };

  await step('the page starts, and the scan ends on the overview', async () => {
    await scanFromOnboarding(session, { onWelcome: async () => assert.equal(await session.run(WATCH_REFUSALS), true) });
    await noFault('the overview');
  });

  await step('Documents: the report lists the large file and both copies; one copy goes to the Trash', async () => {
    await session.click(nav('Documents'));
    await session.waitFor('//h1[starts-with(normalize-space(.), "Documents")]');
    await session.waitFor(byRole('checkbox', 'holiday.mov'), 60000);
    await session.click('//*[@role="tab" and normalize-space(.)="Duplicates"]');
    await session.waitFor(rowAt('checkbox', 'Newest copy, kept · ~/Documents/report copy.pdf'));
    const copy = rowAt('checkbox', 'Duplicate copy · ~/Downloads/report copy.pdf');
    await session.click(copy);
    assert.equal(await session.attribute(await session.one(copy), 'aria-checked'), 'true');
    await session.screenshot(path.join(out, 'e2e-storagetools-documents.png'));
    await noFault('Documents');
    await session.click(button('Move to Trash'));
    await confirmAndReturn('1 item to Trash?', 'Move to Trash');
    await session.waitFor('//h1[starts-with(normalize-space(.), "Documents")]');
    assert.equal(exists(COPIES[1]), false, 'the ticked copy left Downloads');
    assert.equal(exists(COPIES[0]), true, 'the kept copy stays');
    assert.ok(trashed().includes('report copy.pdf'), 'the copy is in the Trash');

    await session.click('//*[@role="tab" and normalize-space(.)="Downloads"]');
    await session.waitFor(byRole('checkbox', 'Screen Shot 2026-01-05 at 08.00.00.png'));
    await session.one(byRole('checkbox', path.basename(HOSTILE.markup)));
    assert.deepEqual(await session.findAll('//img[@src="x"]'), [], 'a name became an image element');
    assert.deepEqual(await session.findAll(rowAt('checkbox', '~/Downloads/report copy.pdf')), []);
    await noFault('the Downloads tab');
  });

  await step('Large Files: the sparse image first at its length, with the room it takes; moved, it is counted at that room', async () => {
    await session.click('//*[@role="tab" and normalize-space(.)="Large Files"]');
    await session.waitFor(byRole('checkbox', 'disk.dmg'), 30000);
    const listed = await session.run(`arguments[0]([...document.querySelectorAll('[role="checkbox"][aria-label]')]
      .map((b) => b.getAttribute('aria-label')))`);
    assert.deepEqual(listed.slice(0, 2), ['disk.dmg', 'holiday.mov'], 'by length, longest first');
    const room = fs.statSync(at(SPARSE.path)).blocks * 512;
    const [length, roomShown] = await session.run(SHOWN_BYTES, [[SPARSE.length, room]]);
    await session.one(rowAt('checkbox', 'disk.dmg') + `[.//*[normalize-space(.)=${xpathText(`${length}, ${roomShown} on disk`)}]]`);
    await session.click(byRole('checkbox', 'disk.dmg'));
    await session.click(button('Move to Trash'));
    await session.waitFor(`//*[@role="dialog"]//h2[normalize-space(.)="1 item to Trash?"]`);
    await session.one(`//*[@role="dialog"]//p[contains(normalize-space(.), ${xpathText(`disk.dmg (${roomShown}) will move to the Trash.`)})]`);
    await session.click('//*[@role="dialog"]//button[normalize-space(.)="Move to Trash"]');
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 60000);
    const moved = await session.text(await session.one('//*[normalize-space(.)="Moved to Trash"]/following-sibling::*[1]'));
    assert.deepEqual([moved], await session.run(SHOWN_BYTES, [[room]]), 'the summary counts the room it took');
    await session.click(button('Done'));
    assert.equal(exists(SPARSE.path), false);
    assert.equal(fs.statSync(at('.Trash/disk.dmg')).size, SPARSE.length, 'the image is whole in the Trash');
    const line = history().find((l) => l.path === at(SPARSE.path));
    assert.deepEqual([line?.op, line?.bytes], ['TRASH', room], JSON.stringify(line));
    await noFault('Large Files');
  });

  await step('Space map: the home folder measured; a file inside a folder goes to the Trash', async () => {
    await session.click(nav('Space map'));
    await session.waitFor(byText('Space map', 'h1'));
    await session.waitFor('//*[@data-testid="space-status" and contains(., " in this folder · ")]', 60000);
    await session.screenshot(path.join(out, 'e2e-storagetools-spacemap-home.png'));
    await session.click(`//*[@data-testid="space-folder"][.//*[normalize-space(.)=${JSON.stringify(PROJECT.folder)}]]`);
    await session.waitFor('//*[@data-testid="space-crumbs" and contains(normalize-space(.), "Projects")]');
    // A name with quotes and a bracket, found through a selector built from its path.
    // The light lasts 1.6 s, which a loaded machine may spend between two driver calls: the
    // page itself records that the row was lit.
    const quoted = path.basename(HOSTILE.quoted);
    assert.equal(await session.run(WATCH_LIGHT, [at(HOSTILE.quoted)]), true);
    await session.click(`//button[starts-with(@aria-label, ${xpathText(`Find ${quoted} below, `)})]`);
    await waitFor(() => session.run(LIT), 10000, 'the picked file lit');
    await session.one(`//*[@data-testid="space-file" and @data-path=${xpathText(at(HOSTILE.quoted))}]`);
    await waitFor(() => session.run(SCROLL_STILL), 10000, 'the scroll to the lit row to end');
    await session.click(byRole('checkbox', 'old build.zip'));
    await session.waitFor('//*[@data-testid="space-selected" and contains(., " · 1 item")]');
    await session.screenshot(path.join(out, 'e2e-storagetools-spacemap.png'));
    await noFault('the space map');
    await session.click(button('Review & Remove'));
    await confirmAndReturn('1 item to Trash?', 'Move to Trash');
    await session.waitFor(byText('Space map', 'h1'));
    assert.equal(exists(PROJECT.remove), false, 'the ticked file left its folder');
    assert.equal(exists(PROJECT.keep), true, 'its neighbour stays');
    assert.ok(trashed().includes('old build.zip'));
  });

  await step('Screenshots: real thumbnails, a preview, and the ticked one goes to the Trash', async () => {
    await session.click(nav('Screenshots'));
    await session.waitFor('//h1[starts-with(normalize-space(.), "Screenshots")]', 30000);
    const thumbs = await waitFor(async () => {
      const found = await session.findAll('//*[@data-testid="shot-card"]//img');
      return found.length === SHOTS.length ? found : null;
    }, 30000, 'a thumbnail on every card');
    // Newest first, each card with a thumbnail of its own file, scaled to 480 at its longest.
    for (const [i, img] of thumbs.entries()) {
      const shot = SHOTS[i];
      assert.equal(await session.attribute(img, 'alt'), path.basename(shot.path), 'the cards are newest first');
      const src = await session.attribute(img, 'src');
      assert.ok(src.startsWith('data:image/png;base64,'));
      const facts = pngFacts(Buffer.from(src.slice(src.indexOf(',') + 1), 'base64'));
      assert.deepEqual(facts, { width: 480, height: Math.round((480 * shot.height) / shot.width), first: shot.colour });
    }
    // Named by both folders the screenshots are in.
    await session.waitFor('//p[starts-with(normalize-space(.), "3 screenshots in your Desktop and Downloads. ")]');
    const card = (name) => `//*[@data-testid="shot-card"][.//button[@title=${JSON.stringify(name)}]]`;
    const downloads = path.basename(SHOTS[2].path);
    await session.one(`${card(downloads)}//*[normalize-space(.)="Downloads"]`);
    // Once the screenshot folder is known, the shots in it carry no folder badge.
    await waitFor(async () => {
      const badges = await Promise.all(SHOTS.slice(0, 2).map((s) =>
        session.findAll(`${card(path.basename(s.path))}//*[normalize-space(.)="Desktop"]`)));
      return badges.every((found) => found.length === 0);
    }, 10000, 'no badge on the Desktop screenshots');
    await session.click(`${card(downloads)}//button`);
    await session.waitFor('//*[@data-testid="preview-position" and contains(., " of 3")]');
    await session.click(`${card(downloads)}//*[@role="checkbox"]`);
    await session.waitFor(button('Clear selection'));
    await session.screenshot(path.join(out, 'e2e-storagetools-screenshots.png'));
    await noFault('Screenshots');
    await session.click(button('Trash selected'));
    await confirmAndReturn('1 screenshot to Trash?', 'Move to Trash');
    await waitFor(async () => (await session.findAll('//*[@data-testid="shot-card"]')).length === 2, 30000, 'the listing without it');
    assert.equal(exists(SHOTS[2].path), false, 'the ticked screenshot left Downloads');
    for (const { path: relative } of SHOTS.slice(0, 2)) assert.equal(exists(relative), true, `${relative} stays`);
    assert.ok(trashed().includes(downloads));
    await noFault('Screenshots after the clean');
  });

  await session.end();
  await driver.stop();
}

// On a failure, what the window showed.
await runShowingFailure(main, () => session);
