// The store's rules as pure functions, without React.
import { describe, expect, it } from 'vitest';
import { scanItem, sourceResult } from '../testing/fakeData.js';
import {
  cleanAnswered,
  cleanBlocked,
  cleanDone,
  cleanProgress,
  cleanRefused,
  cleanStarted,
  cleanWorkingReported,
  isCleanRunning,
  isWaitingForAnother,
  keptSkipped,
  ownWorking,
} from './clean.js';
import { contains, outermost, pathKey } from './paths.js';
import { scanDone, scanLimits, scanNotStarted, scanSource, scanStarted } from './scan.js';
import { itemsForIn, pruneCleaned, pruneDupes, removedSince, reviewToggled, scanTotal, trashTotal } from './selection.js';
import { trashListed } from './figures.js';
import { settingsChanged, settingsKnown, settingsRead, settingsUnread } from './settings.js';
import { dupFile } from '../testing/fakeData.js';
import { initialState } from './useStore.js';
import { recordTotals } from '../removals.js';

const H = '/Users/ann';
const withSources = (state, results) => ({ ...state, sources: new Map(results.map((r) => [r.source, r])) });
const record = (path, verb, done, total, extra = {}) => ({
  path, name: path.split('/').pop(), size: 10, verb, detail: verb === 'skipped' ? 'Refused' : '',
  freed_bytes: 0, trashed_bytes: 0, done, total, ...extra,
});
const run = (state, records) => records.reduce(cleanProgress, state);
const NOW = 1_000;

describe('paths by components', () => {
  it.each([
    ['/a/b', '/a/b/c', true],
    ['/a/b', '/a/b', true],
    ['/a//b/', '/a/b/./c', true],
    ['/a/b', '/a/bc', false],
    ['/a/b/c', '/a/b', false],
    ['/a/b', '/a/b/*', true],
    ['appcache://Slack', 'appcache://Slack', true],
    ['appcache://Slack', 'appcache://Slack/x', false],
    ['/', '/anything', true],
  ])('%s holds %s: %s', (outer, path, held) => {
    expect(contains(outer, path)).toBe(held);
  });

  it('keeps the outer item of a nested pair and the first of a duplicate, in order', () => {
    const items = [
      { path: `${H}/.cache/torch/hub` },
      { path: `${H}/.cache/whisper` },
      { path: `${H}/.cache/torch` },
      { path: `${H}//.cache/whisper/` },
      { path: `${H}/.cache/torchvision` },
      { path: 'docker://build-cache' },
      { path: 'docker://build-cache' },
    ];
    expect(outermost(items)).toEqual([items[1], items[2], items[4], items[5]]);
    expect(pathKey(`${H}//.cache/whisper/`)).toBe(pathKey(`${H}/.cache/whisper`));
  });
});

// ~/.cache/torch (an entry of ~/.cache) holds ~/.cache/torch/hub (a model folder).
const TORCH = scanItem(`${H}/.cache/torch`, 'dev_caches', 900, 'amber', 'r');
const HUB = scanItem(`${H}/.cache/torch/hub`, 'ai_models', 700, 'amber', 'r', 'PyTorch hub cache');
const WHISPER = scanItem(`${H}/.cache/whisper`, 'ai_models', 300, 'amber', 'r', 'Whisper models');
const WHISPER_AGAIN = scanItem(`${H}/.cache/whisper`, 'dev_caches', 300, 'amber', 'r');
const PIP = scanItem(`${H}/.cache/pip`, 'dev_caches', 50, 'green', 'r');

function nestedScan() {
  return withSources(initialState(), [
    sourceResult('dev_caches', [TORCH, WHISPER_AGAIN, PIP]),
    sourceResult('ai_models', [HUB, WHISPER]),
  ]);
}
const ticked = (state, items) => ({ ...state, reviewOverride: new Map(items.map((i) => [i.path, true])) });

describe('one place, counted and sent once', () => {
  it('a nested and a duplicated path selected are counted once and sent once, as the outer item', () => {
    const state = ticked(nestedScan(), [TORCH, HUB, WHISPER, WHISPER_AGAIN]);
    const all = itemsForIn(state, ['dev', 'ai-models']);
    expect(all.map((i) => [i.path, i.category])).toEqual([
      [TORCH.path, 'dev_caches'],
      [WHISPER_AGAIN.path, 'dev_caches'],
      [PIP.path, 'dev_caches'],
    ]);
    expect(all.reduce((n, i) => n + i.size, 0)).toBe(1250);
    // Cleaning the models alone sends the models: the folder around them is not asked for.
    expect(itemsForIn(state, ['ai-models']).map((i) => i.path)).toEqual([HUB.path, WHISPER.path]);
    // The scan's own total counts the disk's bytes once too.
    expect(scanTotal(state.sources)).toBe(1250);
  });

  it('the end of a clean prunes what lay under a removed path, in every source', () => {
    const state = nestedScan();
    const events = [record(TORCH.path, 'trashed', 1, 2), record(`${H}/.cache/whisper/`, 'trashed', 2, 2)];
    const pruned = pruneCleaned(state.sources, events);
    expect(pruned.get('ai_models').items).toEqual([]);
    expect(pruned.get('dev_caches').items).toEqual([PIP]);
    expect(pruneCleaned(state.sources, [record(PIP.path, 'skipped', 1, 1)])).toBe(state.sources);
  });

  it('a path that is gone is never reported as kept', () => {
    const events = [record(TORCH.path, 'trashed', 1, 3), record(HUB.path, 'skipped', 2, 3), record(PIP.path, 'skipped', 3, 3)];
    const summary = {
      freed_bytes: 0,
      trashed_bytes: 900,
      skipped: [
        { name: 'hub', path: HUB.path, reason: 'No such file or directory', size: 700 },
        { name: 'pip', path: PIP.path, reason: 'Refused', size: 50 },
      ],
    };
    expect(keptSkipped(summary, events).map((i) => i.path)).toEqual([PIP.path]);
  });
});

describe('one clean at a time, each known by its job', () => {
  const requests = [TORCH, PIP].map(({ path, name, category, size }) => ({ path, name, category, size }));
  const OWN = 5;
  const PANEL = 4;
  const of = (job, path, verb, done, total) => record(path, verb, done, total, { job });
  const end = (job, freed, trashed = 0) => ({ freed_bytes: freed, trashed_bytes: trashed, skipped: [], job });

  it("this window's job is told from another's by its id, also when the other runs first", () => {
    let state = cleanStarted({ ...nestedScan(), screen: 'review' }, { ask: 1, requests });
    expect([state.screen, state.cleanOrigin, isCleanRunning(state)]).toEqual(['cleaning', 'review', true]);
    state = cleanAnswered(state, 1, OWN);
    // The panel's quick clean got there first: its records are not this clean's.
    state = run(state, [of(PANEL, PIP.path, 'freed', 1, 2), of(PANEL, `${H}/Library/Logs/y`, 'freed', 2, 2)]);
    expect(state.cleanEvents).toEqual([]);
    expect(isWaitingForAnother(state)).toBe(true);
    state = cleanDone(state, end(PANEL, 20), NOW);
    // Its end is no summary here, but what it freed is the last clean's, for the overview.
    expect([state.cleanSummary, state.cleanEnds, state.lastFreedBytes, state.lastCleanJob]).toEqual([null, 1, 20, PANEL]);
    // What it removed leaves the lists all the same.
    expect(state.sources.get('dev_caches').items).toEqual([TORCH, WHISPER_AGAIN]);
    // Then this clean's own run and end.
    state = run(state, [of(OWN, TORCH.path, 'trashed', 1, 2), of(OWN, PIP.path, 'skipped', 2, 2)]);
    expect(isWaitingForAnother(state)).toBe(false);
    expect(state.cleanEvents.map((e) => e.path)).toEqual([TORCH.path, PIP.path]);
    const own = end(OWN, 0, 900);
    state = cleanDone(state, own, NOW + 1);
    expect(state.cleanSummary).toBe(own);
    expect([state.lastTrashedBytes, state.lastCleanedAt, state.lastCleanJob]).toEqual([900, NOW + 1, OWN]);
    expect(isCleanRunning(state)).toBe(false);
    expect(state.sources.get('ai_models').items).toEqual([WHISPER]);
    // A later end of another job leaves the summary and its records alone; its figures are
    // the last clean's.
    state = cleanDone(run(state, [of(PANEL + 2, '/q', 'freed', 1, 1)]), end(PANEL + 2, 10), NOW + 2);
    expect(state.cleanSummary).toBe(own);
    expect([state.cleanEvents.length, state.lastFreedBytes, state.lastCleanedAt, state.lastCleanJob]).toEqual([2, 10, NOW + 2, PANEL + 2]);
  });

  it.each([
    ['after its first record', 1],
    ['after its end', 3],
  ])("records of its job that come before the start's answer are kept: answered %s", (_, answeredAfter) => {
    let state = cleanStarted(nestedScan(), { ask: 1, requests });
    const arrivals = [
      (st) => cleanProgress(st, of(OWN, TORCH.path, 'trashed', 1, 2)),
      (st) => cleanDone(cleanProgress(st, of(PANEL, WHISPER.path, 'freed', 1, 1)), end(PANEL, 300), NOW),
      (st) => cleanProgress(st, of(OWN, PIP.path, 'freed', 2, 2)),
      (st) => cleanDone(st, end(OWN, 10, 900), NOW + 1),
    ];
    arrivals.forEach((arrive, i) => {
      state = arrive(state);
      if (i === answeredAfter) state = cleanAnswered(state, 1, OWN);
    });
    expect(state.cleanEvents.map((e) => e.path)).toEqual([TORCH.path, PIP.path]);
    expect(state.cleanSummary).toEqual(end(OWN, 10, 900));
    expect([state.lastFreedBytes, state.lastTrashedBytes, state.lastCleanedAt, state.lastCleanJob]).toEqual([10, 900, NOW + 1, OWN]);
    expect(isCleanRunning(state)).toBe(false);
    expect(state.earlyEnds.size).toBe(0);
    // Both jobs' removals left the lists.
    expect(state.sources.get('ai_models').items).toEqual([]);
    expect(state.sources.get('dev_caches').items).toEqual([]);
  });

  it('a second clean asked for while this window\'s runs starts nothing and shows it; another job does not block', () => {
    let state = cleanStarted({ ...nestedScan(), screen: 'review' }, { ask: 1, requests });
    state = { ...state, screen: 'aimodels' };
    const blocked = cleanBlocked(state);
    expect([blocked.screen, blocked.cleanOrigin, blocked.cleanSent]).toEqual(['cleaning', 'review', requests]);
    expect(blocked.cleanJob).toBe(state.cleanJob);
    // Another window's job alone: this window may start its own, which waits for it.
    const idle = run({ ...initialState(), screen: 'review' }, [of(PANEL, '/q1', 'freed', 1, 2)]);
    expect(isCleanRunning(idle)).toBe(false);
    expect(cleanBlocked(idle)).toBe(idle);
  });

  it('a refused start ends the clean with its sentence; a late refusal of an older one changes nothing', () => {
    const state = cleanStarted(initialState(), { ask: 2, requests });
    expect(cleanRefused(state, 1, 'old')).toBe(state);
    expect(cleanAnswered(state, 1, OWN)).toBe(state);
    const refused = cleanRefused(state, 2, 'The clean could not be read.');
    expect(refused.cleanError).toBe('The clean could not be read.');
    expect(isCleanRunning(refused)).toBe(false);
  });

  it('an uninstall of nothing ends without records', () => {
    let state = cleanAnswered(cleanStarted(initialState(), { ask: 1 }), 1, OWN);
    state = cleanDone(state, end(OWN, 0), NOW);
    expect(state.cleanSummary).toEqual(end(OWN, 0));
  });

  it('freed bytes are split into what rebuilds and what was deleted for good', () => {
    const sent = [
      { path: `${H}/Library/Caches/a`, category: 'caches' },
      { path: `${H}/Downloads/b.bin`, category: 'manual_delete' },
      { path: 'snapshot://s', category: 'snapshots' },
    ];
    const events = [
      record(sent[0].path, 'freed', 1, 4, { size: 5 }),
      record(sent[1].path, 'freed', 2, 4, { size: 7 }),
      record(`${H}/.Trash/c`, 'freed', 3, 4, { size: 11 }),
      record(`${H}/Downloads/d.zip`, 'trashed', 4, 4, { size: 13 }),
    ];
    expect(recordTotals(events, sent)).toEqual({ rebuilds: 5, permanent: 18, trashed: 13, items: { rebuilds: 1, permanent: 2, trashed: 1 } });
    expect(recordTotals(events, [])).toEqual({ rebuilds: 12, permanent: 11, trashed: 13, items: { rebuilds: 2, permanent: 1, trashed: 1 } });
    // Of an item that went in part, what went counts, by how it went.
    const partial = record(sent[1].path, 'partial', 1, 1, { size: 7, went: 3 });
    expect(recordTotals([partial], sent)).toEqual({ rebuilds: 0, permanent: 3, trashed: 0, items: { rebuilds: 0, permanent: 1, trashed: 0 } });
  });

  it("what a long item reports from within is this window's only while its job is, and only until its record", () => {
    const working = (job, position) => ({ path: TORCH.path, name: 'torch', went_bytes: 5, went_entries: 2, position, total: 2, job });
    let state = cleanAnswered(cleanStarted(initialState(), { ask: 1, requests }), 1, OWN);
    state = cleanWorkingReported(state, working(PANEL, 1));
    expect(ownWorking(state)).toBeNull();
    state = cleanWorkingReported(state, working(OWN, 1));
    expect(ownWorking(state)).toEqual(working(OWN, 1));
    // Another job's record does not end it; its own item's record does, and a report after that is late.
    state = run(state, [of(PANEL, PIP.path, 'freed', 1, 1)]);
    expect(ownWorking(state)).toEqual(working(OWN, 1));
    state = run(state, [of(OWN, TORCH.path, 'partial', 1, 2)]);
    expect(ownWorking(state)).toBeNull();
    expect(ownWorking(cleanWorkingReported(state, working(OWN, 1)))).toBeNull();
    state = cleanWorkingReported(state, working(OWN, 2));
    expect(ownWorking(cleanDone(state, end(OWN, 5), NOW))).toBeNull();
  });
});

describe('every list the store holds drops what any clean removed', () => {
  const copy = (name, age, keep) => dupFile(`${H}/${name}`, 10, 1_000 - age, keep);
  const report = () => ({
    groups: [
      { files: [copy('a/r.pdf', 0, true), copy('b/r.pdf', 1, false), copy('c/r.pdf', 2, false)], wasted: 20, shared: false },
      { files: [copy('a/s.png', 0, true), copy('b/s.png', 1, false)], wasted: 10, shared: false },
      { files: [copy('a/l1', 0, true), copy('a/l2', 0, false)], wasted: 0, shared: true },
    ],
    large: [copy('Movies/big.mov', 0, true)],
    wasted_total: 30,
  });
  const gone = (...paths) => paths.map((p, i) => record(`${H}/${p}`, 'trashed', i + 1, paths.length));

  it('duplicates: a group that lost its kept copy keeps the newest left, one copy left is no group, and the waste follows', () => {
    const pruned = pruneDupes(report(), gone('a/r.pdf', 'b/s.png', 'Movies/big.mov'));
    expect(pruned.groups.map((g) => g.files.map((f) => [f.path.slice(H.length + 1), f.keep]))).toEqual([
      [['b/r.pdf', true], ['c/r.pdf', false]],
      [['a/l1', true], ['a/l2', false]],
    ]);
    expect(pruned.groups.map((g) => g.wasted)).toEqual([10, 0]);
    expect([pruned.wasted_total, pruned.large]).toEqual([10, []]);
    // A skipped copy stays, and a clean that removed nothing leaves the report as it was.
    const kept = report();
    expect(pruneDupes(kept, [record(`${H}/b/r.pdf`, 'skipped', 1, 1)])).toBe(kept);
    expect(pruneDupes(null, gone('a/r.pdf'))).toBeNull();
  });

  it('apps: a removed app leaves the list; a clean in the Library or inside an app makes the figures stale, one elsewhere does not', () => {
    const apps = [{ path: '/Applications/Zoom.app', name: 'Zoom' }, { path: `${H}/Applications/Figma.app`, name: 'Figma' }];
    const base = { ...initialState(), home: H, apps };
    const afterZoom = cleanDone(run(base, [record('/Applications/Zoom.app', 'trashed', 1, 1, { job: 9 })]), { freed_bytes: 0, trashed_bytes: 10, skipped: [], job: 9 }, NOW);
    expect(afterZoom.apps.map((a) => a.name)).toEqual(['Figma']);
    expect(afterZoom.appsStale).toBe(false);
    const inside = cleanDone(run(base, [record('/Applications/Zoom.app/Contents/Frameworks', 'trashed', 1, 1, { job: 9 })]), { freed_bytes: 0, trashed_bytes: 1, skipped: [], job: 9 }, NOW);
    expect([inside.apps, inside.appsStale]).toEqual([apps, true]);
    const cache = cleanDone(run(base, [record(`${H}/Library/Caches/us.zoom.xos`, 'freed', 1, 1, { job: 9 })]), { freed_bytes: 10, trashed_bytes: 0, skipped: [], job: 9 }, NOW);
    expect([cache.apps, cache.appsStale]).toEqual([apps, true]);
    const doc = cleanDone(run(base, [record(`${H}/Documents/r.pdf`, 'trashed', 1, 1, { job: 9 })]), { freed_bytes: 0, trashed_bytes: 10, skipped: [], job: 9 }, NOW);
    expect([doc.apps, doc.appsStale]).toEqual([apps, false]);
  });

  it('the report and the lists screens hold: each end keeps what it removed, for what was listed before it', () => {
    let state = { ...initialState(), dupes: report() };
    state = cleanDone(run(state, [record(`${H}/b/s.png`, 'trashed', 1, 1, { job: 3 })]), { freed_bytes: 0, trashed_bytes: 10, skipped: [], job: 3 }, NOW);
    expect(state.dupes.groups).toHaveLength(2);
    state = cleanDone(run(state, [record(`${H}/Downloads/x.dmg`, 'skipped', 1, 1, { job: 4 })]), { freed_bytes: 0, trashed_bytes: 0, skipped: [], job: 4 }, NOW);
    state = cleanDone(run(state, [record(`${H}/Downloads`, 'trashed', 1, 1, { job: 5 })]), { freed_bytes: 0, trashed_bytes: 1, skipped: [], job: 5 }, NOW);
    expect(state.cleanEnds).toBe(3);
    expect(state.removals.map((r) => r.end)).toEqual([1, 3]);
    // A list asked for before the first end hides both; one asked for after the first, only the folder.
    expect(removedSince(state, 0).has(`${H}/b/s.png`)).toBe(true);
    expect(removedSince(state, 1).has(`${H}/b/s.png`)).toBe(false);
    expect(removedSince(state, 1).has(`${H}/Downloads/a.zip`)).toBe(true);
    expect(removedSince(state, 3).size).toBe(0);
  });
});

describe('scans', () => {
  const summary = (total, extra = {}) => ({ total_bytes: total, sources_done: 16, sources_skipped: 0, full_disk_access: true, ...extra });

  it('two scans at once: the scanning screen ends with the last one', () => {
    let state = scanStarted(scanStarted(initialState()));
    state = scanDone(state, summary(5), NOW);
    expect([state.screen, state.scanDoneAt]).toEqual(['scanning', null]);
    state = scanDone(state, summary(0), NOW + 1);
    expect([state.screen, state.scanDoneAt]).toEqual(['allclean', NOW + 1]);
    // A refused start is not waited for.
    state = scanNotStarted(scanStarted(scanStarted({ ...state, screen: 'home' })));
    expect(scanDone(state, summary(5), NOW).scanDoneAt).toBe(NOW);
  });

  it('tells a limited scan from one that found nothing to look at', () => {
    const base = initialState();
    const skipped = (source, text) => sourceResult(source, [], text);
    const look = (results, s) => scanLimits({ ...withSources(base, results), scanSummary: s });
    expect(look([skipped('docker', "Docker isn't installed on this Mac")], summary(0))).toBeNull();
    expect(look([skipped('protected', 'Needs Full Disk Access to measure')], summary(0))).toEqual({ denied: 1, noAccess: false });
    expect(look([], summary(0, { full_disk_access: false }))).toEqual({ denied: 0, noAccess: true });
  });

  it("the Trash badge follows the listing after a clean until a scan's Trash result", () => {
    let state = scanSource(initialState(), sourceResult('trash', [scanItem(`${H}/.Trash/a`, 'trash', 5, 'green', 'r')]));
    expect(trashTotal(state)).toBe(5);
    state = trashListed(state, [scanItem(`${H}/.Trash/b`, 'trash', 900, 'green', 'r')], state.trashSourceSeen);
    expect(trashTotal(state)).toBe(900);
    state = scanSource(state, sourceResult('trash', []));
    expect(trashTotal(state)).toBe(0);
  });
});

describe('the figures and the settings record', () => {
  const SETTINGS = { clean_method: 'trash', auto_empty_days: 7, whitelist: [`${H}/Work`], updates_auto: false, unprotected: [] };

  it('a Trash listing asked before the scan looked again counts for nothing in the badge, yet is the listing shown', () => {
    const items = [scanItem(`${H}/.Trash/a`, 'trash', 5, 'green', 'r'), scanItem(`${H}/.Trash/b`, 'trash', 7, 'green', 'r')];
    const state = initialState();
    const seen = state.trashSourceSeen;
    expect(trashTotal(trashListed(state, items, seen))).toBe(12);
    const looked = scanSource(state, sourceResult('trash', []));
    const late = trashListed(looked, items, seen);
    expect(trashTotal(late)).toBe(0);
    expect(late.trashListing.items).toEqual(items);
  });

  it('a red item keeps its selection; any other flips from what it shows', () => {
    const state = withSources(initialState(), []);
    const green = scanItem(`${H}/Library/Caches/a`, 'caches', 5, 'green', 'r');
    const red = scanItem(`${H}/Library/Mail`, 'protected', 5, 'red', 'r');
    expect(reviewToggled(state, red)).toBe(state);
    const off = reviewToggled(state, green);
    expect(off.reviewOverride.get(green.path)).toBe(false);
    expect(reviewToggled(off, green).reviewOverride.get(green.path)).toBe(true);
  });

  it('keeps the five fields of the first answer, and whether updates were on as the page started', () => {
    let state = initialState();
    expect([state.settings, settingsKnown(state)]).toEqual([null, false]);
    state = settingsRead(state, { ...SETTINGS, extra: 1 });
    expect(state.settings).toEqual(SETTINGS);
    expect([settingsKnown(state), state.updatesAutoAtStart]).toEqual([true, false]);
    // A later answer or change is the record, never the start's choice.
    state = settingsChanged(settingsRead(state, { ...SETTINGS, updates_auto: true }), { ...SETTINGS, auto_empty_days: 0 });
    expect([state.settings.auto_empty_days, state.updatesAutoAtStart]).toEqual([0, false]);
    // A failed question leaves a known record as it is.
    expect(settingsUnread(state).settings).toBe(state.settings);
    expect(settingsUnread(state).settingsStatus).toBe('read');
  });

  it('a first question that fails is known as failed: no record, no update checks', () => {
    const state = settingsUnread(initialState());
    expect([state.settings, state.settingsStatus, state.updatesAutoAtStart, settingsKnown(state)]).toEqual([null, 'failed', false, true]);
  });
});
