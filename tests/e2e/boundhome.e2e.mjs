// The real program on a home whose Documents folders show elsewhere through bind mounts:
// ~/Documents/Projects is what ~/Library/Caches shows, and ~/Documents/Old what ~/.Trash
// shows; a tool's cache holds another disk. The scan offers nothing of them as junk, the
// review shows the cache red with the clean's reason and never ticks it, the review's clean
// and the panel's Quick Clean take none of them, the space map locks the cache folder for what it is, and the
// hand-picked deletions, a Trash item's deletion and the administrator's removal sent as the
// page sends them are refused, each with its reason; after every road the Documents folders
// are compared on disk, byte for byte, and the history holds what each summary said.
//
//   tests/support/in-mount-namespace node boundhome.e2e.mjs --program build/quvel \
//       --fixture-home build/tests/programs/fixture_home --config build/generated/core/build_config.h \
//       --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both), inside
// a private mount namespace (tests/support/in-mount-namespace makes one), where it makes the
// bind mounts and the program and the driver run; it exits 77 (skipped) where they cannot be
// made.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { OBSERVE, button, byRole, byText, nav, observed, startDriver, waitFor } from './driver.mjs';
import { PRESS_QUICK_CLEAN, exists, fixtureRun, offered, scanObserved, untick } from './fixture.mjs';

const { program, out, h, home, step, at, layOut, plant, tree, writeSettings, history, runShowingFailure } = fixtureRun('boundhome');

const PROJECTS = 'Documents/Projects';
const OLD = 'Documents/Old';
const DOCUMENTS = [
  [`${PROJECTS}/plan.key`, 3_000_000],
  [`${PROJECTS}/notes/todo.txt`, 4_000],
  [`${OLD}/letter.txt`, 20_000],
  [`${OLD}/drafts/one.txt`, 8_000],
];
// Shown through the mounts.
const CACHES = 'Library/Caches';
const TRASH = '.Trash';
// A log that rebuilds, for the review's clean to take.
const LOG = ['Library/Logs/SomeApp/app.log', 60_000];
// A tool's cache of its own files, with another disk mounted inside it.
const RECORDER = '.cache/recorder';
const RECORDER_FILES = [[`${RECORDER}/index.db`, 40_000], [`${RECORDER}/chunks/a.bin`, 25_000]];
const DISK = `${RECORDER}/disk`;

// Every entry below the real Documents folder and the tool's cache (the disk inside it
// included) with its bytes' digest.
const documents = () => ({ ...tree('Documents'), ...tree(RECORDER) });

// Makes the mounts; false when this namespace may not make them.
function bind(source, target) {
  try {
    execFileSync('/bin/mount', ['--bind', path.resolve(home, source), at(target)], { stdio: ['ignore', 'ignore', 'pipe'], timeout: 10000 });
    return true;
  } catch (error) {
    console.error(`skipped: the bind mount at ${target} was refused (${String(error.stderr ?? error).trim()})`);
    return false;
  }
}

// The page's invoke with its arguments.
const INVOKE_WITH = `
  const [cmd, args, done] = arguments;
  window.webkit.messageHandlers.quvel.postMessage({ kind: 'invoke', cmd, args })
    .then((reply) => done(reply), (error) => done({ ok: false, error: String(error) }));`;
const ENDS = `
  const [count, done] = arguments;
  done(window.__e2e['clean://done'].length >= count ? window.__e2e : null);`;

// The mounts go before the home does, so that its removal never meets them.
function unmount() {
  for (const target of [DISK, CACHES, TRASH]) {
    try {
      execFileSync('/bin/umount', [at(target)], { stdio: 'ignore', timeout: 10000 });
    } catch {
      // Not mounted.
    }
  }
}

let session;
async function main() {
  layOut();
  plant([...DOCUMENTS, LOG, ...RECORDER_FILES]);
  writeSettings();
  fs.mkdirSync(at(CACHES), { recursive: true });
  fs.mkdirSync(at(TRASH), { recursive: true });
  fs.mkdirSync(at(DISK));
  // The other disk, outside the home.
  const volume = path.join(h.root, 'volume');
  fs.mkdirSync(volume);
  fs.writeFileSync(path.join(volume, 'backup.img'), Buffer.alloc(70_000, 7));
  if (!bind(PROJECTS, CACHES) || !bind(OLD, TRASH) || !bind(volume, DISK)) {
    unmount();
    h.cleanup();
    process.exit(77);
  }
  const before = documents();
  const unchanged = (road) => assert.deepEqual(documents(), before, `the Documents folders are as they were after ${road}`);

  const driver = await startDriver(h);
  session = await driver.newSession(program);
  let found;

  await step('the scan offers what the cache folder and the Trash show as protected, never as junk', async () => {
    found = offered(await scanObserved(session));
    const shown = found.filter((i) => i.path.startsWith(at(CACHES) + '/') || i.path.startsWith(at(TRASH) + '/'));
    for (const name of ['plan.key', 'notes', 'letter.txt', 'drafts']) {
      assert.ok(shown.some((i) => path.basename(i.path) === name), `the scan lists ${name}: ${JSON.stringify(shown)}`);
    }
    assert.deepEqual(shown.filter((i) => i.tier !== 'red'), [], 'everything shown there is protected');
    assert.ok(found.some((i) => i.path === at('Library/Logs/SomeApp') && i.tier === 'green'), 'the log is junk');
    const recorder = found.find((i) => i.path === at(RECORDER));
    assert.deepEqual([recorder?.tier, recorder?.reason], ['red', `Refused: ${at(RECORDER)} holds another disk mounted at ${at(DISK)}`]);
    unchanged('the scan');
  });

  await step("the review's clean takes the log and nothing the mounts show", async () => {
    await session.click(nav('Review list'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    const others = found.filter((i) => i.tier === 'green' && i.path !== at('Library/Logs/SomeApp'));
    await untick(session, others.map((i) => i.name));
    assert.equal(await session.checked(byRole('checkbox', 'SomeApp')), true, 'the log is ticked');
    // The cache holding the disk: red, never ticked, with the whole of the clean's reason.
    const recorder = byRole('checkbox', 'recorder');
    await session.click(recorder);
    assert.deepEqual([await session.checked(recorder), await session.attribute(await session.one(recorder), 'aria-disabled')], [false, 'true']);
    await session.one(`${recorder}[.//*[normalize-space(.)="Refused: ~/${RECORDER} holds another disk mounted at ~/${DISK}"]]`);
    await session.screenshot(path.join(out, 'e2e-boundhome-review.png'));
    await session.click(button('Quvel selected'));
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 120000);
    assert.equal(exists(at(LOG[0])), false, 'the log is gone');
    await session.screenshot(path.join(out, 'e2e-boundhome-summary.png'));
    unchanged("the review's clean");
    await session.click(button('Done'));
  });

  const pages = {};
  for (const handle of await session.handles()) {
    await session.switchTo(handle);
    pages[(await session.url()).includes('panel=1') ? 'panel' : 'main'] = handle;
  }
  assert.ok(pages.main && pages.panel, 'both pages are reachable');

  await step("the panel's Quick Clean takes nothing of them", async () => {
    await session.switchTo(pages.panel);
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
    assert.equal(await session.run(PRESS_QUICK_CLEAN), true);
    const seen = await waitFor(() => session.run(ENDS, [1]), 120000, "the quick clean's end");
    const paths = seen['clean://progress'].map((p) => p.path);
    assert.deepEqual(paths.filter((p) => [CACHES, TRASH, RECORDER].some((r) => p.startsWith(at(r)))), [], JSON.stringify(paths));
    unchanged('the quick clean');
    await session.switchTo(pages.main);
  });

  await step('the space map locks the cache folder and the Trash for what they show', async () => {
    const reply = await session.run(INVOKE_WITH, ['list_space', { path: at('Library') }]);
    assert.equal(reply.ok, true, JSON.stringify(reply));
    const caches = reply.value.entries.find((e) => e.name === 'Caches');
    assert.deepEqual([caches?.locked, caches?.lock], [true, 'protected'], JSON.stringify(caches));
    const top = await session.run(INVOKE_WITH, ['list_space', { path: home }]);
    const trash = top.value.entries.find((e) => e.name === '.Trash');
    assert.deepEqual([trash?.locked, trash?.lock], [true, 'protected'], JSON.stringify(trash));
  });

  await step('hand-picked deletions, a Trash item and the administrator are refused, each with its reason', async () => {
    assert.equal(await session.run(OBSERVE, [['clean://done']]), true);
    const item = (relative, category) => ({ path: at(relative), name: path.basename(relative), category, size: 1, kind: 'entry' });
    const items = [
      item(CACHES, 'manual_delete'),
      item(`${CACHES}/plan.key`, 'caches'),
      item(`${CACHES}/notes`, 'caches'),
      item(`${TRASH}/letter.txt`, 'trash'),
      item(`${TRASH}/drafts`, 'trash'),
      item(TRASH, 'manual_delete'),
    ];
    const reply = await session.run(INVOKE_WITH, ['start_clean', { items, trashConfirmed: true }]);
    assert.equal(reply.ok, true, JSON.stringify(reply));
    const [summary] = (await observed(session, 'clean://done', 60000, "the refused clean's end"))['clean://done'];
    assert.deepEqual(summary.skipped.map((s) => s.reason), [
      `Refused: ${at(CACHES)} is protected`,
      'Protected. Quvel never touches this',
      'Protected. Quvel never touches this',
      `Refused: ${at(`${TRASH}/letter.txt`)} is protected`,
      `Refused: ${at(`${TRASH}/drafts`)} is protected`,
      `Refused: ${at(TRASH)} is protected`,
    ]);
    assert.equal(summary.freed_bytes + summary.trashed_bytes, 0);
    const admin = await session.run(INVOKE_WITH, ['delete_trash_items_as_admin', { paths: [at(`${TRASH}/letter.txt`)] }]);
    assert.deepEqual(admin, { ok: false, error: `Refused: ${at(`${TRASH}/letter.txt`)} is protected` });
    unchanged('the refusals');
  });

  await step('the history holds exactly what each summary said', async () => {
    const lines = history().filter((l) => l.op !== 'DONE' && (l.path.startsWith(at(CACHES)) || l.path.startsWith(at(TRASH)) || l.path === at('Library/Logs/SomeApp')));
    assert.deepEqual(lines.map((l) => [l.op, l.path]), [
      ['FREE', at('Library/Logs/SomeApp')],
      ...[CACHES, `${CACHES}/plan.key`, `${CACHES}/notes`, `${TRASH}/letter.txt`, `${TRASH}/drafts`, TRASH].map((r) => ['SKIP', at(r)]),
    ]);
    assert.equal(history().some((l) => l.op === 'ADMIN-DELETE'), false);
    unchanged('every road');
  });

  await session.end();
  await driver.stop();
}

await runShowingFailure(main, () => session, unmount);
