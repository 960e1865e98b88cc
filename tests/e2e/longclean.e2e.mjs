// A long item in the real program on a fixture home: a cache folder of 150,000 small files,
// the only item of the review's clean. While it goes, the native side tells the page what of
// it went so far, a few times a second, before the item's own record; the cleaning screen's
// figure moves with it while no line of the item is shown yet. The menu-bar panel's Quick
// Clean, pressed meanwhile, says it waits for that clean, then takes a second large cache,
// its figure and the line of the item at hand moving within it. Then the disk and the history.
//
//   node longclean.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { OBSERVE, SHOWN_BYTES, button, byText, nav, startDriver, waitFor } from './driver.mjs';
import {
  HOLD_EVENTS, PANEL_SHOWN, PRESS_QUICK_CLEAN, WATCH_PANEL_CLEAN, assertWaitedThenRan, exists, fixtureRun, handOn, handOnBehindTheMainClean, offered,
  panelHasShown, scanObserved, untick,
} from './fixture.mjs';

const { program, out, h, step, at, layOut, plant, writeSettings, history, runShowingFailure } = fixtureRun('longclean');

const BIG = 'Library/Caches/com.example.bigcache';
const FOLDERS = 150;
const PER_FOLDER = 1000;
// What the panel's quick clean takes: green, and long to remove too.
const PANEL_BIG = 'Library/Caches/com.example.panelcache';
const PANEL_FOLDERS = 100;
// What no road may touch, beside the big cache.
const KEPT = [['Library/Caches/com.keep.me/keep.bin', 25_000], ['Documents/thesis.txt', 30_000]];

function fill(cache, folders) {
  for (let f = 0; f < folders; f += 1) {
    const folder = at(`${cache}/shard-${String(f).padStart(3, '0')}`);
    fs.mkdirSync(folder, { recursive: true });
    for (let i = 0; i < PER_FOLDER; i += 1) fs.writeFileSync(path.join(folder, `entry-${i}`), 'x');
  }
}

function buildHome() {
  layOut();
  fill(BIG, FOLDERS);
  fill(PANEL_BIG, PANEL_FOLDERS);
  plant(KEPT);
  writeSettings({ whitelist: [at('Library/Caches/com.keep.me')] });
}

// Every clean event in the order the page heard it, and every change of what the cleaning
// screen shows: its figure, its line of what went of the item at hand, and whether a line of
// the big cache's own record is shown (the summary follows it at once, the item being the
// clean's only one).
const RECORD = `
  const [events, done] = arguments;
  const post = (message) => window.webkit.messageHandlers.quvel.postMessage(message);
  window.__heard = [];
  window.__shown = [];
  const text = (id) => document.querySelector(\`[data-testid="\${id}"]\`)?.textContent ?? null;
  const note = () => {
    const amount = text('clean-amount');
    if (amount === null) return;
    const shown = { amount, going: text('clean-going'),
      itemLine: [...document.querySelectorAll('[data-testid="activity-line"]')].some((l) => l.textContent.includes('bigcache')) };
    const last = window.__shown[window.__shown.length - 1];
    if (JSON.stringify(last) !== JSON.stringify(shown)) window.__shown.push(shown);
  };
  new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
  const keep = (event) =>
    post({ kind: 'listen', event }).then((reply) =>
      window.__quvel.listeners.set(reply.value, (record) => window.__heard.push([event, record.payload])));
  Promise.all(events.map(keep)).then(() => done(true), (e) => done(String(e)));`;
const HEARD = 'arguments[arguments.length - 1]({ heard: window.__heard, shown: window.__shown });';
// Whether the page holds a report from within an item, not yet handed on.
const WORKING_HELD = `arguments[0](window.__held.some(([, record]) => record.event === 'clean://working'));`;
// Whether the cleaning screen has shown `entries` as what went of the item at hand.
const GOING_SHOWN = `
  const [entries, done] = arguments;
  done(window.__shown.some((s) => s.going !== null && s.going.split('·').pop().replace(/\\D/g, '') === String(entries)));`;
const PANEL_HEARD = 'arguments[0](window.__e2e);';

let session;
async function main() {
  buildHome();
  const driver = await startDriver(h);
  session = await driver.newSession(program);

  await step('the scan offers the big cache, green; the review keeps only it ticked', async () => {
    const found = offered(await scanObserved(session));
    assert.ok(found.some((i) => i.path === at(BIG) && i.tier === 'green'), 'the scan found the big cache, green');
    await session.click(nav('Review list'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    const others = found.filter((i) => i.tier === 'green' && i.path !== at(BIG));
    await untick(session, others.map((i) => i.name));
  });

  const pages = await session.pages();
  const onPanel = (body) => session.on(pages.panel, body);
  await onPanel(async () => {
    assert.equal(await session.run(OBSERVE, [['clean://working', 'clean://progress', 'clean://done']]), true);
    assert.equal(await session.run(WATCH_PANEL_CLEAN), true);
  });

  await step("the clean tells what of the big cache went while it goes, and the screen moves with it; the panel's Quick Clean waits for it", async () => {
    assert.equal(await session.run(RECORD, [['clean://working', 'clean://progress', 'clean://done']]), true);
    // Both pages take their events from the test's hand, each waited for where it must show.
    assert.equal(await session.run(HOLD_EVENTS), true);
    await onPanel(async () => assert.equal(await session.run(HOLD_EVENTS), true));
    await session.click(button('Quvel selected'));
    await waitFor(() => session.run(WORKING_HELD), 120000, 'a report from within the big cache');
    await onPanel(async () => assert.equal(await session.run(PRESS_QUICK_CLEAN), true, "the panel's button"));
    await handOn(session, {
      each: async ({ event, payload }) => {
        if (event !== 'clean://working' || payload.path !== at(BIG)) return;
        await waitFor(() => session.run(GOING_SHOWN, [payload.went_entries]), 10000, `${payload.went_entries} items shown as gone`);
      },
      last: ({ event }) => event === 'clean://done',
      ms: 240000,
      what: "the main window's clean",
    });
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 240000);
    const { heard, shown } = await session.run(HEARD);
    const ofBig = heard.filter(([event, p]) => event !== 'clean://done' && p.path === at(BIG));
    const record = ofBig.findIndex(([event]) => event === 'clean://progress');
    assert.ok(record > 0, `the item's record came after reports from within it: ${JSON.stringify(ofBig.slice(0, 3))}`);
    const within = ofBig.slice(0, record).map(([, p]) => p);
    assert.ok(ofBig.slice(record + 1).every(([event]) => event !== 'clean://working'), 'nothing of the item is told after its record');
    for (let i = 1; i < within.length; i += 1) {
      assert.ok(within[i].went_entries > within[i - 1].went_entries && within[i].went_bytes >= within[i - 1].went_bytes,
        `each report tells more: ${JSON.stringify(within.slice(i - 1, i + 1))}`);
    }
    const [, done] = ofBig[record];
    assert.equal(done.verb, 'freed', JSON.stringify(done));
    assert.ok(within.at(-1).went_entries < FOLDERS * PER_FOLDER + FOLDERS + 1, 'a report tells only what went');
    assert.ok(within.at(-1).went_bytes <= done.size, `a report tells no more than the item holds: ${within.at(-1).went_bytes} of ${done.size}`);
    // The screen: a figure above nothing, with the item's line of what went so far, before
    // the item's own line shows; and more than one such figure.
    const moving = shown.filter((s) => !s.itemLine && s.going !== null && s.amount !== '0 B');
    assert.ok(new Set(moving.map((s) => s.amount)).size >= 2 || new Set(moving.map((s) => s.going)).size >= 2,
      `the figure moved within the item: ${JSON.stringify(shown.slice(0, 12))}`);
    console.log(`  ${within.length} reports from within the item, ${moving.length} figures shown before its line`);
    await session.screenshot(path.join(out, 'e2e-longclean-summary.png'));
  });

  await step("the panel's quick clean said it waited, then moved within its own large cache, and ended in its line", async () => {
    await onPanel(async () => {
      // Before the main window's clean ends the panel says it waits; then it moves within its
      // own cache.
      await handOnBehindTheMainClean(session, {
        whileOwn: ({ event, payload }) =>
          event === 'clean://working' && payload.path === at(PANEL_BIG) ? (t) => t.includes('Cleaning…') && / items? so far$/.test(t) : null,
        ms: 240000,
      });
      const seen = await session.run(PANEL_HEARD);
      const mainJob = seen['clean://done'][0].job;
      const quick = seen['clean://done'][1];
      const own = (event) => seen[event].filter((p) => p.job === quick.job);
      const record = own('clean://progress').find((p) => p.path === at(PANEL_BIG));
      assert.ok(record && record.verb === 'freed', `the quick clean took the panel's cache: ${JSON.stringify(own('clean://progress'))}`);
      assert.ok(own('clean://working').some((w) => w.path === at(PANEL_BIG)), 'it reported from within the cache');
      assert.ok(seen['clean://working'].every((w) => w.job === mainJob || w.job === quick.job), 'two jobs only');
      const [freed, trashed] = await session.run(SHOWN_BYTES, [[quick.freed_bytes, quick.trashed_bytes]]);
      const line = `Done: ${freed} freed · ${trashed} to Trash`;
      await waitFor(() => panelHasShown(session, (t) => t.includes(line)), 10000, `the panel's "${line}"`);
      const shown = await session.run(PANEL_SHOWN);
      assertWaitedThenRan(shown);
      // Within the cache: the figure over "Cleaning… n/N" and the line of the item at hand.
      const within = shown.filter((t) => / items? so far$/.test(t));
      assert.ok(within.length >= 1, `the line and figure moved within the item: ${JSON.stringify(shown.slice(0, 12))}`);
      console.log(`  the panel showed ${within.length} figures from within its cache`);
    });
  });

  await step('the big caches are gone and counted once in the history; what the cleans did not take stays', async () => {
    assert.equal(exists(at(BIG)), false, 'the big cache is gone');
    assert.equal(exists(at(PANEL_BIG)), false, "the panel's cache is gone");
    assert.ok(exists(at('Library/Caches')), 'the caches folder stays');
    for (const [relative, bytes] of KEPT) assert.equal(fs.statSync(at(relative)).size, bytes, `${relative} stays`);
    for (const [cache, folders] of [[BIG, FOLDERS], [PANEL_BIG, PANEL_FOLDERS]]) {
      const lines = history().filter((l) => l.path === at(cache));
      assert.deepEqual(lines.map((l) => l.op), ['FREE'], JSON.stringify(lines));
      assert.ok(lines[0].bytes >= folders * PER_FOLDER, `the history counts what went: ${lines[0].bytes}`);
    }
  });

  await session.end();
  await driver.stop();
}

await runShowingFailure(main, () => session);
