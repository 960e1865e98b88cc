// Two cleans at once in the real program on a fixture home: the main window moves every file
// of Downloads to the Trash, and while it runs the menu-bar panel's Quick Clean is pressed.
// The native side runs them one after the other, each under the id its start answered; the
// panel's line and the main window's summary must each show their own job's figures, the
// overview's notice the main window's, and the disk what both did.
//
//   node jobs.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both). The
// panel stays hidden (no tray host): the driver reaches its page and presses its button there.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { OBSERVE, SHOWN_BYTES, button, byRole, byText, nav, startDriver, waitFor } from './driver.mjs';
import {
  HOLD_EVENTS, PANEL_SHOWN, PRESS_QUICK_CLEAN, WATCH_PANEL_CLEAN, assertWaitedThenRan, content, exists, fixtureRun, handOnBehindTheMainClean, scanFromOnboarding,
} from './fixture.mjs';

const { program, out, h, step, at, layOut, plant, writeSettings, runShowingFailure } = fixtureRun('jobs');

// What the main window picks by hand: enough files that its clean is still running when the
// panel's button is pressed (each move to the Trash asks Finder's stand-in first).
const PICKED = Array.from({ length: 600 }, (_, i) => [`Downloads/report-${String(i).padStart(3, '0')}.txt`, 2_000]);
// What the panel's quick clean finds green.
const GREEN = [
  { item: 'Library/Caches/com.example.quick', files: [['Library/Caches/com.example.quick/Cache.db', 300_000], ['Library/Caches/com.example.quick/blob', 200_000]] },
  { item: 'Library/Logs/QuickApp', files: [['Library/Logs/QuickApp/app.log', 40_000]] },
];
// What neither may touch.
const KEPT = [
  { item: 'Documents/thesis.txt', files: [['Documents/thesis.txt', 30_000]] },
  { item: 'Pictures/holiday.jpg', files: [['Pictures/holiday.jpg', 120_000]] },
  { item: 'Library/Mail', files: [['Library/Mail/V10/INBOX.mbox/Messages/1.emlx', 40_000]] },
];

function buildHome() {
  layOut();
  plant(PICKED);
  for (const entry of [...GREEN, ...KEPT]) plant(entry.files);
  writeSettings();
}

function digest(relative) {
  return crypto.createHash('sha256').update(fs.readFileSync(at(relative))).digest('hex');
}

// How many clean ends the page has heard.
const ENDED = `arguments[0](window.__e2e['clean://done'].length);`;
// The text of the one element with a test id, or null.
const TEXT_OF = `
  const [id, done] = arguments;
  done(document.querySelector(\`[data-testid="\${id}"]\`)?.textContent ?? null);`;
// The observed payloads once `count` clean ends have arrived, else null.
const ENDS = `
  const [count, done] = arguments;
  done(window.__e2e['clean://done'].length >= count ? window.__e2e : null);`;

let session;
async function main() {
  buildHome();
  const before = Object.fromEntries(KEPT.flatMap((e) => e.files).map(([f]) => [f, digest(f)]));
  const driver = await startDriver(h);
  session = await driver.newSession(program);

  await step('the scan ends on the overview; the driver reaches the main window and the panel', async () => {
    await scanFromOnboarding(session);
  });
  const pages = await session.pages();
  const onPanel = (body) => session.on(pages.panel, body);
  // Both pages hear every clean's events; each records them beside its own listeners.
  for (const page of [pages.panel, pages.main]) {
    await session.switchTo(page);
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
  }
  await onPanel(async () => assert.equal(await session.run(WATCH_PANEL_CLEAN), true));

  await step('the main window moves all of Downloads to the Trash', async () => {
    await session.click(nav('Documents'));
    await session.click('//*[@role="tab" and normalize-space(.)="Downloads"]');
    await session.waitFor(byRole('checkbox', 'report-599.txt'), 30000);
    await session.click(button('Select all'));
    await waitFor(async () => (await session.run(TEXT_OF, ['documents-selected']))?.startsWith(`${PICKED.length} selected`), 5000, 'every file ticked');
    await session.click(button('Move to Trash'));
    await session.waitFor(`//*[@role="dialog"]//h2[normalize-space(.)="${PICKED.length} items to Trash?"]`);
    await session.click('//*[@role="dialog"]//button[normalize-space(.)="Move to Trash"]');
    await waitFor(() => session.run('arguments[0](window.__e2e["clean://progress"].length > 0);'), 30000, "the main window's first record");
  });

  await step("the panel's Quick Clean is pressed while the main window's clean runs", async () => {
    await onPanel(async () => {
      assert.equal(await session.run(ENDED), 0, 'no clean had ended when the panel started its own');
      // The panel takes its events from the test's hand, each waited for where it must show.
      assert.equal(await session.run(HOLD_EVENTS), true);
      assert.equal(await session.run(PRESS_QUICK_CLEAN), true, "the panel's button");
      await handOnBehindTheMainClean(session, {
        whileOwn: ({ event }) => (event === 'clean://progress' ? (t) => t.includes('Cleaning…') : null),
        ms: 120000,
      });
    });
  });

  let mine;
  let quick;
  await step('the two jobs ran one after the other, each under its own id', async () => {
    const seen = await onPanel(() => waitFor(() => session.run(ENDS, [2]), 120000, 'both ends'));
    const ids = seen['clean://done'].map((d) => d.job);
    assert.equal(new Set(ids).size, 2, `two jobs: ${ids}`);
    const picked = new Set(PICKED.map(([f]) => at(f)));
    const byJob = (id) => ({ progress: seen['clean://progress'].filter((p) => p.job === id), done: seen['clean://done'].find((d) => d.job === id) });
    const first = byJob(ids[0]);
    [mine, quick] = first.progress.some((p) => picked.has(p.path)) ? [first, byJob(ids[1])] : [byJob(ids[1]), first];
    // The panel's waited for the main window's, which was running.
    assert.equal(ids[0], mine.done.job);
    assert.deepEqual(mine.progress.map((p) => p.path).sort(), [...picked].sort());
    assert.ok(mine.progress.every((p) => p.verb === 'trashed'));
    const sent = mine.progress.reduce((sum, p) => sum + p.size, 0);
    assert.ok(sent >= PICKED.length * 2_000, `the sizes the Downloads listing showed: ${sent}`);
    assert.deepEqual([mine.done.freed_bytes, mine.done.trashed_bytes, mine.done.skipped], [0, sent, []]);
    const quickPaths = quick.progress.map((p) => p.path);
    for (const entry of GREEN) assert.ok(quickPaths.includes(at(entry.item)), `the quick clean took ${entry.item}`);
    assert.ok(quick.progress.every((p) => p.verb === 'freed' && !picked.has(p.path)));
    assert.equal(quick.done.trashed_bytes, 0);
    assert.ok(quick.done.freed_bytes > 0);
  });

  await step("the panel said it waited for the main window's clean, then showed its own quick clean alone: its progress, then its line", async () => {
    await onPanel(async () => {
      const [freed, trashed] = await session.run(SHOWN_BYTES, [[quick.done.freed_bytes, quick.done.trashed_bytes]]);
      const line = `Done: ${freed} freed · ${trashed} to Trash`;
      await waitFor(async () => (await session.run(TEXT_OF, ['panel-message'])) === line, 10000, `the panel's "${line}"`);
      const shown = await session.run(PANEL_SHOWN);
      assertWaitedThenRan(shown);
      // Nothing of the main window's clean ever showed there, though it ended first.
      const counts = shown.flatMap((t) => [...t.matchAll(/Cleaning… (\d+)\/(\d+)/g)].map((m) => Number(m[2])));
      assert.ok(counts.every((total) => total === quick.progress.length), `progress shown: ${JSON.stringify(shown)}`);
      const lines = shown.flatMap((t) => [...t.matchAll(/Done: .* to Trash/g)].map((m) => m[0]));
      assert.ok(lines.length > 0 && lines.every((l) => l === line), `lines shown: ${JSON.stringify(lines)}`);
    });
  });

  await step("the main window's summary shows its own clean", async () => {
    const [trashed, nothing] = await session.run(SHOWN_BYTES, [[mine.done.trashed_bytes, 0]]);
    await session.waitFor(byText(`All done, ${trashed} moved to the Trash`, 'h1'), 30000);
    const figure = async (label) => session.text(await session.one(`//*[normalize-space(.)=${JSON.stringify(label)}]/following-sibling::*[1]`));
    assert.equal(await figure('Freed instantly'), nothing);
    assert.equal(await figure('Moved to Trash'), trashed);
    await session.screenshot(path.join(out, 'e2e-jobs-summary.png'));
  });

  await step("on disk: the picks whole in the Trash, the quick clean's green gone, the rest untouched", async () => {
    for (const [relative, bytes] of PICKED) {
      assert.equal(exists(at(relative)), false, `${relative} left Downloads`);
      assert.ok(content(relative, bytes).equals(fs.readFileSync(at(path.join('.Trash', path.basename(relative))))), `${relative} is whole in the Trash`);
    }
    assert.deepEqual(fs.readdirSync(at('Downloads')), []);
    for (const entry of GREEN) assert.equal(exists(at(entry.item)), false, `${entry.item} is gone`);
    for (const folder of ['Library/Caches', 'Library/Logs', 'Downloads']) assert.ok(exists(at(folder)), `${folder} stays`);
    for (const [relative, sum] of Object.entries(before)) assert.equal(digest(relative), sum, `${relative} is untouched`);
  });

  await step("the overview's notice tells of the clean that ended last, the panel's quick clean, by its job", async () => {
    await session.click(button('Done'));
    await session.click(nav('Overview'));
    const notice = await session.waitFor('//*[@data-testid="recent-clean"]');
    assert.equal(await session.attribute(notice, 'data-job'), String(quick.done.job));
    const [freed] = await session.run(SHOWN_BYTES, [[quick.done.freed_bytes]]);
    assert.equal(await session.text(notice), `Freed ${freed} just now. Caches rebuild as you use your apps, which is normal.`);
  });

  await session.end();
  await driver.stop();
}

await runShowingFailure(main, () => session);
