// What the runs on a fixture home share: their command line, the home laid out by the fixture
// builder with the run's own files and settings, the first start taken to a scanned overview,
// the checks on disk, and a look at the window when a run fails.
//
//   node <run>.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out <folder for screenshots>
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { OBSERVE, argument, button, byRole, byText, harness, observed, steps, waitFor } from './driver.mjs';

// Green deleted outright, the Trash never emptied by the program itself, and no update check
// (the run stays offline).
export const SETTINGS = Object.freeze({
  clean_method: 'immediate',
  auto_empty_days: 0,
  whitelist: [],
  updates_auto: false,
  unprotected: [],
});

// Each file gets bytes of its own, so a byte-for-byte comparison means something.
export function content(relative, bytes) {
  const block = crypto.createHash('sha256').update(relative).digest();
  const data = Buffer.alloc(bytes);
  for (let i = 0; i < bytes; i += block.length) block.copy(data, i);
  return data;
}

// Whether anything is there, a dangling link included.
export const exists = (full) => {
  try {
    fs.lstatSync(full);
    return true;
  } catch {
    return false;
  }
};

// From the first start's welcome to the overview at the scan's end. `onWelcome` runs once the
// welcome shows, `beforeScan` on the permission screen just before the scan starts.
export async function scanFromOnboarding(session, { onWelcome, beforeScan } = {}) {
  await session.waitFor(byText('Welcome to Quvel', 'h1'));
  await onWelcome?.();
  await session.click(button('Get started'));
  await session.waitFor(byText('Give Quvel Full Disk Access', 'h1'));
  await beforeScan?.();
  await session.click(button('Grant Access & scan'));
  await session.waitFor(button('Review every item first →'), 120000);
}

// The same first start, with what the scan sent: each observed event's payloads by name,
// `scan://source` and `scan://done` and any of `also`.
export async function scanObserved(session, also = []) {
  await scanFromOnboarding(session, {
    beforeScan: async () => assert.equal(await session.run(OBSERVE, [['scan://source', 'scan://done', ...also]]), true),
  });
  return observed(session, 'scan://done', 10000, "the scan's end");
}

// What a scan offered: the items of every source that was not skipped.
export const offered = (scan) => scan['scan://source'].flatMap((r) => (r.skipped === null ? r.items : []));

// Unticks the review's boxes of `names` that are shown and ticked, so that a clean takes only
// what a run planted (the window's own toolkit keeps caches in the home too).
export async function untick(session, names) {
  for (const name of names) {
    const box = byRole('checkbox', name);
    if ((await session.findAll(box)).length === 1 && (await session.checked(box))) await session.click(box);
  }
}

// The review's bar: what the ticked boxes add up to and how many they are.
export const SELECTED_BAR = '//*[normalize-space(.)="Selected"]/following-sibling::*[1]';

// In the panel's page: presses "Quick Clean"; false without the button.
export const PRESS_QUICK_CLEAN = `
  const done = arguments[arguments.length - 1];
  const quick = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Quick Clean');
  if (!quick) return done(false);
  quick.click();
  done(true);`;

// In the panel's page: every text its clean section shows from now on, in order, kept in
// window.__shown.
export const WATCH_PANEL_CLEAN = `
  const done = arguments[arguments.length - 1];
  const section = document.querySelector('[data-testid="panel-clean"]');
  window.__shown = [];
  const note = () => {
    const text = section.textContent;
    if (window.__shown[window.__shown.length - 1] !== text) window.__shown.push(text);
  };
  note();
  new MutationObserver(note).observe(section, { subtree: true, childList: true, characterData: true });
  done(true);`;
export const PANEL_SHOWN = 'arguments[0](window.__shown);';

// In a page: from now on each event waits for the test to hand it to the page's listeners, so
// that what the page draws of each can be waited for. Left to itself a page takes in as many
// events as come before its next frame, and on a busy machine that can be a whole clean.
export const HOLD_EVENTS = `
  const done = arguments[arguments.length - 1];
  const listeners = window.__quvel.listeners;
  window.__held = [];
  window.__holding = true;
  for (const [id, listener] of listeners) {
    listeners.set(id, (record) => (window.__holding ? window.__held.push([listener, record]) : listener(record)));
  }
  done(true);`;
// Hands the first held event to every listener it went to, and answers it as {event, payload};
// null while none is held.
const HAND_ON_NEXT = `
  const done = arguments[arguments.length - 1];
  const held = window.__held;
  if (held.length === 0) return done(null);
  const { event, payload } = held[0][1];
  const same = JSON.stringify([event, payload]);
  while (held.length > 0 && JSON.stringify([held[0][1].event, held[0][1].payload]) === same) {
    const [listener, record] = held.shift();
    try {
      listener(record);
    } catch (error) {
      setTimeout(() => { throw error; });
    }
  }
  done({ event, payload });`;
// Hands on whatever is held and lets the events after it through.
const LET_GO = `
  const done = arguments[arguments.length - 1];
  window.__holding = false;
  for (const [listener, record] of window.__held.splice(0)) listener(record);
  done(true);`;

// Hands the page of the session its held events one at a time, in the order they came, calling
// `each` after each one (to wait for what the page must show of it) until `last` holds of one;
// then lets the rest through.
export async function handOn(session, { each = async () => {}, last, ms, what }) {
  for (;;) {
    const next = await waitFor(() => session.run(HAND_ON_NEXT), ms, what);
    await each(next);
    if (last(next)) break;
  }
  await session.run(LET_GO);
}

// Whether the panel's clean section has shown a text that `test` holds of.
export const panelHasShown = async (session, test) => (await session.run(PANEL_SHOWN)).some(test);

// In the panel's page, its events held: hands them on until the second clean ends (the main
// window's, then the panel's own quick clean), waiting for the panel to say it waits while
// the first runs, and then for what `whileOwn(event)` tests of its text (a test, or null when
// that event needs no wait).
export async function handOnBehindTheMainClean(session, { whileOwn, ms }) {
  let ends = 0;
  await handOn(session, {
    each: async (next) => {
      if (next.event === 'clean://done') ends += 1;
      else if (ends === 0) await waitFor(() => panelHasShown(session, (t) => t.includes(PANEL_WAITING)), 10000, 'the panel waiting');
      else if (whileOwn(next)) await waitFor(() => panelHasShown(session, whileOwn(next)), 10000, `the panel after ${next.event}`);
    },
    last: () => ends === 2,
    ms,
    what: "the quick clean's end",
  });
}

// The panel's texts said it waited, then showed its own clean.
export function assertWaitedThenRan(shown) {
  const waited = shown.findIndex((t) => t.includes(PANEL_WAITING));
  const ran = shown.findIndex((t) => t.includes('Cleaning…'));
  assert.ok(waited >= 0 && waited < ran, `it waited, then ran: ${JSON.stringify(shown.slice(0, 6))}`);
}

// What the panel says while its quick clean waits for a clean of the main window.
export const PANEL_WAITING = "Waiting for the clean in Quvel's window…";

// One run named `name`: its temporary home (never the real one), its steps, and helpers that
// write below the home.
export function fixtureRun(name) {
  const program = path.resolve(argument('--program'));
  const fixtureHome = path.resolve(argument('--fixture-home'));
  const out = path.resolve(argument('--out'));
  const appId = /APP_ID = "([^"]+)"/.exec(fs.readFileSync(argument('--config'), 'utf8'))?.[1];
  assert.ok(appId, 'the build configuration names the application id');
  fs.mkdirSync(out, { recursive: true });

  const h = harness(`quvel-e2e-${name}-`);
  const { home } = h;
  const { step, run } = steps();
  const at = (relative) => path.join(home, relative);
  const dataFolder = at(`Library/Application Support/${appId}`);

  // The macOS tree every run starts from.
  const layOut = () => execFileSync(fixtureHome, [home], { timeout: 30000 });
  const put = (relative, data) => {
    fs.mkdirSync(path.dirname(at(relative)), { recursive: true });
    fs.writeFileSync(at(relative), data);
  };
  // [relative path, size] pairs, each file with bytes of its own.
  const plant = (files) => {
    for (const [relative, bytes] of files) put(relative, content(relative, bytes));
  };
  // The settings the program reads, `SETTINGS` with `changes`; answers the program's data folder.
  const writeSettings = (changes = {}) => {
    fs.mkdirSync(dataFolder, { recursive: true });
    fs.writeFileSync(path.join(dataFolder, 'settings.json'), JSON.stringify({ ...SETTINGS, ...changes }, null, 2));
    return dataFolder;
  };
  // Every entry below `relative` (links not followed, each told by where it points) with its
  // bytes' digest, by its place below the home: what "untouched" compares.
  const tree = (relative) => {
    const found = {};
    const walk = (full) => {
      const stat = fs.lstatSync(full);
      const name = path.relative(home, full);
      if (stat.isSymbolicLink()) found[name] = `link to ${fs.readlinkSync(full)}`;
      else if (stat.isDirectory()) for (const entry of fs.readdirSync(full).sort()) walk(path.join(full, entry));
      else found[name] = crypto.createHash('sha256').update(fs.readFileSync(full)).digest('hex');
    };
    walk(at(relative));
    return found;
  };
  // The history log's lines, oldest first.
  const history = () =>
    fs.readFileSync(path.join(dataFolder, 'activity.log.jsonl'), 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));

  // Runs `main` as the run's steps; on a failure the window is saved as it was before the
  // error goes on, and `after` runs either way.
  const runShowingFailure = (main, sessionOf, after) =>
    run(async () => {
      try {
        await main();
      } catch (error) {
        await sessionOf()?.screenshot(path.join(out, `e2e-${name}-failure.png`)).catch(() => null);
        throw error;
      } finally {
        after?.();
      }
    }, h);

  return { program, out, appId, h, home, step, at, dataFolder, layOut, put, plant, tree, writeSettings, history, runShowingFailure };
}
