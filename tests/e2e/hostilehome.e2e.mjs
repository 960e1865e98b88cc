// Removals in the real program on a home that tries what a hostile one would: a file named
// "*" and one named "?" beside other downloads, a Documents folder that is a link into a
// sync folder, and a tool's cache holding a folder nobody may change among thousands of its
// own files. Each is removed, or refused, through the screens (and once straight through
// the page's bridge, for what no screen offers any more); each time the summary is compared
// with what is on disk and in the history log.
//
//   node hostilehome.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { OBSERVE, SHOWN_BYTES, button, byRole, byText, nav, observed, startDriver } from './driver.mjs';
import { content, exists, fixtureRun, scanFromOnboarding } from './fixture.mjs';

const { program, out, h, home, step, at, layOut, plant, tree, writeSettings, history, runShowingFailure } = fixtureRun('hostilehome');

// Downloads: the two odd names among ordinary files whose bytes must stay as they are.
const STAR = 'Downloads/*';
const QUESTION = 'Downloads/?';
const BESIDE = [['Downloads/[a]', 20_000], ['Downloads/setup.dmg', 50_000], ['Downloads/report.pdf', 60_000], ['Downloads/sub/*', 5_000]];
// ~/Documents is a link to the folder that really holds the documents, in a sync folder.
const SYNC = 'Sync';
const REAL_DOCUMENTS = 'Sync/Documents';
const DOCUMENTS = [['Sync/Documents/report.txt', 30_000], ['Sync/Documents/Projects/plan.txt', 10_000]];
const README = ['Sync/readme.txt', 4_000];
// A tool's cache: thousands of its own files and a folder made immutable among them, which
// not even root may change (as a folder of another user is to its user).
const TOOL_CACHE = 'Library/Caches/com.example.toolcache';
const LOCKED = `${TOOL_CACHE}/_locked`;
const TOOL_FILES = [
  ...Array.from({ length: 2_000 }, (_, i) => [`${TOOL_CACHE}/own-${i % 20}/f${i}.bin`, 3_000 + i]),
  ...Array.from({ length: 12 }, (_, i) => [`${LOCKED}/r${i}.bin`, 9_000]),
];
const LOCKED_FILES = 12;

function buildHome() {
  layOut();
  plant([[STAR, 40_000], [QUESTION, 30_000], ...BESIDE, ...DOCUMENTS, README, ...TOOL_FILES]);
  fs.rmSync(at('Documents'), { recursive: true, force: true });
  fs.symlinkSync(at(REAL_DOCUMENTS), at('Documents'));
  writeSettings();
}

// Makes the folder immutable, or gives it back; false where this system refuses.
function immutable(relative, on) {
  try {
    execFileSync('/usr/bin/chattr', [on ? '+i' : '-i', at(relative)], { stdio: ['ignore', 'ignore', 'pipe'], timeout: 10000 });
    return true;
  } catch (error) {
    if (on) console.log(`  skipped: the folder cannot be made immutable here (${String(error.stderr ?? error).trim()})`);
    return false;
  }
}

// The room the regular files below a folder take, as the clean counts it.
function room(full) {
  let sum = 0;
  for (const entry of fs.readdirSync(full, { withFileTypes: true })) {
    const inside = path.join(full, entry.name);
    if (entry.isDirectory()) sum += room(inside);
    else if (entry.isFile()) sum += fs.lstatSync(inside).blocks * 512;
  }
  return sum;
}

const without = (entries, relative) => Object.fromEntries(Object.entries(entries).filter(([name]) => name !== relative));

// Starts a clean the way the page's store does, outside any screen.
const START_CLEAN = `
  const [items, trashConfirmed, done] = arguments;
  window.webkit.messageHandlers.quvel.postMessage({ kind: 'invoke', cmd: 'start_clean', args: { items, trashConfirmed } })
    .then((reply) => done(reply), (error) => done({ ok: false, error: String(error) }));`;

let session;
async function main() {
  buildHome();
  const driver = await startDriver(h);
  session = await driver.newSession(program);

  const summaryFigures = async () => {
    const figure = async (label) => session.text(await session.one(`//*[normalize-space(.)=${JSON.stringify(label)}]/following-sibling::*[1]`));
    return [await figure('Freed instantly'), await figure('Moved to Trash')];
  };
  // Confirms the dialog and answers the job's end as the page received it, with the summary's
  // two figures as the screen shows them; then back to where the clean started.
  const confirmAndSummarise = async (title, confirm) => {
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
    await session.waitFor(`//*[@role="dialog"]//h2[normalize-space(.)=${JSON.stringify(title)}]`);
    await session.click(`//*[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(confirm)}]`);
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 60000);
    const [summary] = (await observed(session, 'clean://done', 10000, 'the clean\'s end'))['clean://done'];
    const shown = await summaryFigures();
    assert.deepEqual(shown, await session.run(SHOWN_BYTES, [[summary.freed_bytes, summary.trashed_bytes]]));
    assert.deepEqual(summary.skipped, []);
    await session.click(button('Done'));
    return summary;
  };
  const downloadsTab = async () => {
    await session.click('//*[@role="tab" and normalize-space(.)="Downloads"]');
    await session.waitFor(byRole('checkbox', 'report.pdf'), 30000);
  };

  const besideBefore = tree('Downloads');
  const documentsBefore = tree(REAL_DOCUMENTS);

  await step('the page starts, and the scan ends on the overview', async () => {
    await scanFromOnboarding(session);
  });

  await step('Downloads: the file named "*" goes to the Trash, and nothing beside it', async () => {
    await session.click(nav('Documents'));
    await session.waitFor('//h1[starts-with(normalize-space(.), "Documents")]');
    await downloadsTab();
    await session.click(byRole('checkbox', '*'));
    await session.click(button('Move to Trash'));
    const summary = await confirmAndSummarise('1 item to Trash?', 'Move to Trash');
    assert.equal(summary.freed_bytes, 0);
    assert.ok(summary.trashed_bytes > 0);
    assert.equal(exists(at(STAR)), false, 'the file left Downloads');
    assert.ok(content(STAR, 40_000).equals(fs.readFileSync(at('.Trash/*'))), 'the file is whole in the Trash');
    assert.deepEqual(tree('Downloads'), without(besideBefore, STAR), 'everything beside it is as it was');
  });

  await step('Downloads: the file named "?" is deleted for good, and nothing beside it', async () => {
    await session.waitFor('//h1[starts-with(normalize-space(.), "Documents")]');
    await downloadsTab();
    await session.click(byRole('checkbox', '?'));
    await session.click(button('Delete Permanently'));
    const summary = await confirmAndSummarise('Delete 1 item permanently?', 'Delete Permanently');
    assert.equal(summary.trashed_bytes, 0);
    assert.ok(summary.freed_bytes > 0);
    assert.equal(exists(at(QUESTION)), false, 'the file left Downloads');
    assert.equal(exists(at('.Trash/?')), false, 'and is not in the Trash');
    assert.deepEqual(tree('Downloads'), without(without(besideBefore, STAR), QUESTION));
  });

  await step('Space map: the sync folder and what Documents really is are locked; a file beside them goes', async () => {
    await session.click(nav('Space map'));
    await session.waitFor(byText('Space map', 'h1'));
    await session.waitFor('//*[@data-testid="space-status" and contains(., " in this folder · ")]', 60000);
    const folderRow = (name) => `//*[@data-testid="space-folder"][.//*[normalize-space(.)=${JSON.stringify(name)}]]`;
    // The fixture home holds many small folders: every one is shown.
    const more = '//*[@data-testid="space-more"]//button';
    for (let shown = 0; shown < 2 && (await session.findAll(more)).length > 0; shown++) await session.click(`(${more})[1]`);
    await session.waitFor(folderRow('Documents'));
    for (const name of [SYNC, 'Documents']) {
      assert.equal(await session.text(await session.one(`${folderRow(name)}//*[@data-testid="locked-chip"]`)), 'Protected', name);
      await session.click(byRole('checkbox', name));
      assert.equal(await session.checked(byRole('checkbox', name)), false, `${name} cannot be ticked`);
    }
    await session.click(folderRow(SYNC));
    await session.waitFor('//*[@data-testid="space-crumbs" and contains(normalize-space(.), "Sync")]');
    await session.waitFor(byRole('checkbox', 'readme.txt'));
    await session.one(`${folderRow('Documents')}//*[@data-testid="locked-chip"]`);
    await session.screenshot(path.join(out, 'e2e-hostilehome-spacemap.png'));
    await session.click(byRole('checkbox', 'readme.txt'));
    await session.click(button('Review & Remove'));
    const summary = await confirmAndSummarise('1 item to Trash?', 'Move to Trash');
    assert.equal(summary.trashed_bytes > 0, true);
    assert.equal(exists(at(README[0])), false);
    assert.ok(content(README[0], README[1]).equals(fs.readFileSync(at('.Trash/readme.txt'))));
    assert.deepEqual(tree(REAL_DOCUMENTS), documentsBefore, 'the documents are as they were');
  });

  await step('the sync folder and the real Documents, sent as hand-picked items, are refused', async () => {
    assert.equal(await session.run(OBSERVE, [['clean://done']]), true);
    const item = (relative, category) => ({ path: at(relative), name: path.basename(relative), category, size: 1, kind: 'entry' });
    const items = [item(SYNC, 'manual_delete'), item(REAL_DOCUMENTS, 'manual_delete'), item(SYNC, 'manual'), item(REAL_DOCUMENTS, 'manual')];
    const reply = await session.run(START_CLEAN, [items, true]);
    assert.equal(reply.ok, true, JSON.stringify(reply));
    const [summary] = (await observed(session, 'clean://done', 60000, 'the refused clean\'s end'))['clean://done'];
    assert.deepEqual(summary.skipped.map((s) => s.reason), items.map((i) => `Refused: ${i.path} is protected`));
    assert.equal(summary.freed_bytes + summary.trashed_bytes, 0);
    assert.deepEqual(tree(REAL_DOCUMENTS), documentsBefore);
    assert.equal(fs.readlinkSync(at('Documents')), at(REAL_DOCUMENTS), 'Documents is still the link');
  });

  await step('the history holds exactly what each summary said', async () => {
    const lines = history().filter((l) => l.op !== 'DONE').map((l) => [l.op, l.path, l.detail]);
    assert.deepEqual(lines, [
      ['TRASH', at(STAR), ''],
      ['FREE', at(QUESTION), 'deleted permanently'],
      ['TRASH', at(README[0]), ''],
      ...[SYNC, REAL_DOCUMENTS, SYNC, REAL_DOCUMENTS].map((relative) => ['SKIP', at(relative), `Refused: ${at(relative)} is protected`]),
    ]);
    const done = history().filter((l) => l.op === 'DONE').map((l) => l.detail.replace(/^\d+ freed · \d+ to Trash · /, ''));
    assert.deepEqual(done, ['0 skipped', '0 skipped', '0 skipped', '4 skipped']);
  });

  await step("a tool's cache with a folder nobody may change: the rest goes, and every screen tells what went and what stayed", async () => {
    if (!immutable(LOCKED, true)) return;
    const lockedBefore = tree(LOCKED);
    const whole = room(at(TOOL_CACHE));
    const stays = room(at(LOCKED));
    await session.click(nav('Review list'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    await session.waitFor(byRole('checkbox', 'com.example.toolcache'));
    const others = await session.run(`arguments[0]([...document.querySelectorAll('[data-testid="review-row"][aria-checked="true"]')]
      .map((r) => r.getAttribute('aria-label')).filter((name) => name !== 'com.example.toolcache'))`);
    for (const name of others) await session.click(byRole('checkbox', name));
    assert.equal(await session.checked(byRole('checkbox', 'com.example.toolcache')), true);
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
    await session.click(button('Quvel selected'));
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 120000);
    const [summary] = (await observed(session, 'clean://done', 10000, "the clean's end"))['clean://done'];
    const [item] = summary.skipped;
    assert.deepEqual([summary.skipped.length, item.size, item.went], [1, whole, whole - stays], JSON.stringify(summary));
    assert.equal(summary.freed_bytes, item.went, 'what went is counted freed, and nothing else');
    const [went] = await session.run(SHOWN_BYTES, [[item.went]]);
    const said = `Partly removed: ${went} freed; ${LOCKED_FILES} items inside are locked and stay`;
    assert.equal(item.reason, said);
    const row = `//*[@data-testid="skipped-row"][.//*[normalize-space(.)=${JSON.stringify(said)}]]`;
    await session.one(`${row}//*[normalize-space(.)="partly"]`);
    const freed = await session.text(await session.one('//*[normalize-space(.)="Freed instantly"]/following-sibling::*[1]'));
    assert.equal(freed, went);
    await session.screenshot(path.join(out, 'e2e-hostilehome-partly.png'));

    // On disk: every file of its own gone, the locked folder as it was.
    assert.deepEqual(fs.readdirSync(at(TOOL_CACHE)), ['_locked']);
    assert.deepEqual(tree(LOCKED), lockedBefore);
    // The history: what went freed, what stayed skipped with the same sentence.
    const lines = history().filter((l) => l.path === at(TOOL_CACHE)).map((l) => [l.op, l.bytes, l.detail]);
    assert.deepEqual(lines, [['FREE', item.went, ''], ['SKIP', stays, said]]);
    assert.equal(history().at(-1).detail, `${item.went} freed · 0 to Trash · 1 skipped`);
    await session.click(button('View in History'));
    await session.waitFor(`//*[normalize-space(.)=${JSON.stringify(`${went} freed instantly (rebuilds) · 0 B moved to Trash · 1 skipped`)}]`);
  });

  await session.end();
  await driver.stop();
}

// On a failure, what the window showed; the locked folder is given back either way, so the
// home can go.
await runShowingFailure(main, () => session, () => immutable(LOCKED, false));
