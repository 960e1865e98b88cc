// The main road where one folder lies inside another: a fixture home with Whisper models in
// ~/.cache/whisper and PyTorch's hub inside ~/.cache/torch. Both model rows are ticked on the
// AI models screen and the developer caches in the review, the clean runs, and then the disk,
// the summary, History, the Trash screen and the AI models screen must all tell the same
// story as what is in the Trash. Screenshots of each screen land in the screens folder.
//
//   node mainroad.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { INVOKE, OBSERVE, SHOWN_BYTES, button, byText, checkbox, nav, observed, startDriver } from './driver.mjs';
import { SELECTED_BAR, content, exists, fixtureRun, offered, scanObserved, untick } from './fixture.mjs';

const { program, out, h, home, step, at, layOut, plant, writeSettings, history, runShowingFailure } = fixtureRun('mainroad');

// What the home holds besides the layout: relative path and size of each file.
const FILES = [
  ['.cache/whisper/base.pt', 3_000_000],
  ['.cache/whisper/small.pt', 1_200_000],
  ['.cache/torch/hub/checkpoints/resnet50.pth', 4_000_000],
  ['.cache/torch/kernels/fused.bin', 300_000],
  ['.cache/pip/http/wheel.whl', 500_000],
  ['.npm/_cacache/content-v2/sha512/ab', 900_000],
  ['Documents/notes.txt', 20_000],
];
// What the scan reports and the screens show for them.
const WHISPER = { item: '.cache/whisper', name: 'Whisper models' };
const HUB = { item: '.cache/torch/hub', name: 'PyTorch hub cache' };
const TORCH = { item: '.cache/torch', name: 'torch' };
const GREEN = [{ item: '.npm/_cacache', name: '_cacache' }, { item: '.cache/pip', name: 'pip' }];
const UNTOUCHED = ['Documents/notes.txt'];
// The window's own toolkit keeps caches in ~/.cache too (dconf, the web view's): the scan
// finds them like any cache, and the review leaves them to this run.
const PLANTED = new Set([WHISPER, HUB, TORCH, ...GREEN].map((e) => e.item));

function buildHome() {
  layOut();
  plant(FILES);
  // Deleted outright when green.
  writeSettings();
}

// Paths by components, as the program compares them.
const parts = (p) => p.split('/').filter((x) => x !== '' && x !== '.');
const inside = (outer, p) => {
  const a = parts(outer);
  const b = parts(p);
  return a.length < b.length && a.every((x, i) => x === b[i]);
};

let session;
async function main() {
  buildHome();
  const driver = await startDriver(h);
  session = await driver.newSession(program);
  const checked = (name) => session.checked(checkbox(name));
  const shown = (counts) => session.run(SHOWN_BYTES, [counts]);

  let found;
  await step('the scan lists each model folder once and counts every byte once', async () => {
    const scan = await scanObserved(session);
    const results = new Map(scan['scan://source'].map((r) => [r.source, r]));
    const [done] = scan['scan://done'];
    const names = (source) => results.get(source).items.map((i) => [i.name, path.relative(home, i.path), i.tier]);
    assert.deepEqual(names('ai_models').sort(), [
      [HUB.name, HUB.item, 'amber'],
      [WHISPER.name, WHISPER.item, 'amber'],
    ]);
    // Whisper's folder is the models' alone; the torch folder holds the hub and stays a cache.
    assert.deepEqual(names('dev_caches').filter(([, relative]) => PLANTED.has(relative)).sort(), [
      [GREEN[0].name, GREEN[0].item, 'green'],
      [GREEN[1].name, GREEN[1].item, 'green'],
      [TORCH.name, TORCH.item, 'amber'],
    ]);
    found = offered(scan);
    const counted = found.filter((i) => i.tier !== 'red' && !found.some((o) => o.tier !== 'red' && inside(o.path, i.path)));
    assert.equal(done.total_bytes, counted.reduce((sum, i) => sum + i.size, 0));
    assert.ok(done.total_bytes < found.filter((i) => i.tier !== 'red').reduce((sum, i) => sum + i.size, 0), 'the hub counted once');
  });
  const sizeOf = (entry) => found.find((i) => i.path === at(entry.item)).size;

  await step('the AI models screen ticks both models; the review ticks the developer caches', async () => {
    await session.click(nav('AI models'));
    await session.waitFor(byText('Unused AI models', 'h1'));
    for (const model of [WHISPER, HUB]) {
      assert.equal(await checked(model.name), false, `${model.name} starts unticked`);
      await session.click(checkbox(model.name));
      assert.equal(await checked(model.name), true);
    }
    const [both] = await shown([sizeOf(WHISPER) + sizeOf(HUB)]);
    await session.one(button(`Move ${both} to Trash`));
    await session.screenshot(path.join(out, 'e2e-mainroad-ai-models.png'));

    await session.click(nav('Review list'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    for (const entry of GREEN) assert.equal(await checked(entry.name), true, `${entry.name} is preselected`);
    await untick(session, found.filter((i) => !PLANTED.has(path.relative(home, i.path)) && i.tier !== 'red').map((i) => i.name));
    // Amber in a green group: unticked, and its row says whose call it is.
    assert.equal(await checked(TORCH.name), false);
    await session.one(`${checkbox(TORCH.name)}//*[normalize-space(.)="Your call"]`);
    await session.click(`${checkbox(TORCH.name)}//*[normalize-space(.)=${JSON.stringify(TORCH.name)}]`);
    assert.equal(await checked(TORCH.name), true, 'a press on the row itself ticks it');
    // Five boxes ticked, four places: the hub lies inside the torch folder.
    const bar = await session.text(await session.one(SELECTED_BAR));
    const [total] = await shown([sizeOf(TORCH) + sizeOf(WHISPER) + GREEN.reduce((sum, e) => sum + sizeOf(e), 0)]);
    assert.equal(bar, `${total} · 4 items`);
    await session.screenshot(path.join(out, 'e2e-mainroad-review.png'));
  });

  let summary;
  let progress;
  await step('the clean sends each place once and ends on its own summary', async () => {
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
    await session.click(button('Quvel selected'));
    const title = await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 120000);
    const clean = await observed(session, 'clean://done', 10000, "the clean's end");
    [summary] = clean['clean://done'];
    progress = clean['clean://progress'];
    assert.deepEqual(progress.map((p) => path.relative(home, p.path)).sort(), [TORCH.item, WHISPER.item, ...GREEN.map((e) => e.item)].sort());
    assert.deepEqual(summary.skipped, [], 'nothing was skipped');
    assert.deepEqual(progress.filter((p) => p.verb === 'trashed').map((p) => path.relative(home, p.path)).sort(), [TORCH.item, WHISPER.item].sort());
    assert.equal(summary.trashed_bytes, sizeOf(TORCH) + sizeOf(WHISPER));
    assert.equal(summary.freed_bytes, GREEN.reduce((sum, e) => sum + sizeOf(e), 0));
    const [freed, trashed] = await shown([summary.freed_bytes, summary.trashed_bytes]);
    assert.equal(await session.text(title), `All done, ${freed} freed`);
    const card = async (label) => session.text(await session.one(`//*[normalize-space(.)=${JSON.stringify(label)}]/..`));
    // The driver reads a card's lines without breaks between them.
    assert.equal((await card('Freed instantly')).replace(/\s+/g, ' '), `Freed instantly${freed}rebuilds automatically`.replace(/\s+/g, ' '));
    assert.ok((await card('Moved to Trash')).startsWith(`Moved to Trash${trashed}`));
    assert.deepEqual(await session.findAll(byText('Skipped, nothing hidden')), []);
    await session.screenshot(path.join(out, 'e2e-mainroad-summary.png'));
  });

  await step('on disk: the models and the torch folder whole in the Trash, the caches gone, the rest untouched', async () => {
    for (const entry of [TORCH, WHISPER, ...GREEN]) assert.equal(exists(at(entry.item)), false, `${entry.item} left its place`);
    assert.deepEqual(fs.readdirSync(at('.Trash')).sort(), ['torch', 'whisper']);
    for (const [relative, bytes] of FILES.filter(([f]) => f.startsWith('.cache/torch/') || f.startsWith('.cache/whisper/'))) {
      const moved = at(path.join('.Trash', relative.slice('.cache/'.length)));
      assert.ok(content(relative, bytes).equals(fs.readFileSync(moved)), `${relative} is whole in the Trash`);
    }
    for (const relative of UNTOUCHED) {
      const bytes = FILES.find(([f]) => f === relative)[1];
      assert.ok(content(relative, bytes).equals(fs.readFileSync(at(relative))), `${relative} is untouched`);
    }
    assert.ok(exists(at('.cache')) && exists(at('.npm')), 'the folders around the caches stay');
  });

  await step('History tells the same: what left the disk, what moved to the Trash, nothing skipped', async () => {
    const lines = history();
    assert.deepEqual(lines.filter((l) => l.op === 'TRASH').map((l) => path.relative(home, l.path)).sort(), [TORCH.item, WHISPER.item].sort());
    assert.equal(lines.filter((l) => l.op === 'SKIP').length, 0);
    await session.click(nav('History'));
    await session.waitFor(byText('History', 'h1'));
    const [freed, trashed] = await shown([summary.freed_bytes, summary.trashed_bytes]);
    const cards = await session.findAll('//*[@data-testid="cleanup"]');
    assert.equal(cards.length, 1);
    const text = await session.text(cards[0]);
    assert.ok(text.replace(/\s+/g, '').includes(`${freed}freed${freed}freedinstantly(rebuilds)·${trashed}movedtoTrashInTrash`.replace(/\s+/g, '')), text);
    const audit = await session.text(await session.one('//*[@data-testid="audit-log"]'));
    assert.ok(audit.includes(`DONE   ${freed} freed · ${trashed} to Trash · 0 skipped`), audit);
    assert.ok(audit.includes('~/.cache/torch') && audit.includes('~/.cache/whisper'), audit);
    await session.screenshot(path.join(out, 'e2e-mainroad-history.png'));
  });

  await step('the Trash screen lists both as moved by Quvel, and the sidebar counts them', async () => {
    await session.click(nav('Trash'));
    await session.waitFor(byText('Trash', 'h1'));
    const listed = await session.run(INVOKE, ['list_trash']);
    assert.deepEqual(listed.resolved.map((i) => i.name).sort(), fs.readdirSync(at('.Trash')).sort());
    assert.equal(listed.resolved.reduce((sum, i) => sum + i.size, 0), summary.trashed_bytes);
    const [trashed] = await shown([summary.trashed_bytes]);
    await session.waitFor(`//*[@data-testid="trash-total" and normalize-space(.)=${JSON.stringify(trashed)}]`);
    for (const name of ['torch', 'whisper']) {
      await session.one(`//*[@data-testid="trash-row"][.//*[normalize-space(.)=${JSON.stringify(name)}]]//*[normalize-space(.)="Moved by Quvel"]`);
    }
    assert.equal(await session.text(await session.one('//*[@data-testid="sidebar-badge"]')), trashed);
    await session.screenshot(path.join(out, 'e2e-mainroad-trash.png'));
  });

  await step('the AI models screen no longer lists what went to the Trash', async () => {
    await session.click(nav('AI models'));
    await session.waitFor(byText('Unused AI models', 'h1'));
    assert.deepEqual(await session.findAll('//*[@data-testid="model-row"]'), []);
    await session.one(byText('No AI models on this Mac'));
    await session.screenshot(path.join(out, 'e2e-mainroad-ai-models-after.png'));
  });

  await session.end();
  await driver.stop();
}

// On a failure, what the window showed.
await runShowingFailure(main, () => session);
