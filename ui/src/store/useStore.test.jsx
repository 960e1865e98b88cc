import { StrictMode } from 'react';
import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { getHome } from '../home.js';
import { readPref, writePref } from '../prefs.js';
import {
  SOURCES,
  activeFake,
  installFakeBridge,
  sampleSourceResults,
  scanItem,
  sourceResult,
} from '../testing/fakeBridge.js';
import { CATEGORIES, categoryForSource, oneClickCategories } from './categories.js';
import { trashTotal } from './selection.js';
import { useStore } from './useStore.js';

const HOME = '/Users/ann';

async function settle() {
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
}

async function mountStore({ onboarded = true } = {}) {
  if (onboarded) writePref('onboarded', '1');
  const seen = [];
  const ref = { current: null };
  function Probe() {
    ref.current = useStore();
    seen.push(ref.current.s.screen);
    return null;
  }
  const view = render(
    <StrictMode>
      <Probe />
    </StrictMode>,
  );
  await settle();
  return { store: () => ref.current, s: () => ref.current.s, firstScreen: seen[0], view };
}

const emit = (event, payload) => act(() => activeFake().emit(event, payload));

// Records of the job whose start the fake answered last, unless told another.
function progress(path, verb, extra = {}) {
  return { path, name: path.split('/').pop(), size: 1, verb, detail: verb === 'skipped' ? 'Refused' : '', freed_bytes: 0, trashed_bytes: 0, done: 1, total: 1, job: activeFake().lastJob, ...extra };
}
const done = (freed, trashed, job = activeFake().lastJob) => ({ freed_bytes: freed, trashed_bytes: trashed, skipped: [], job });
// Another window's job: the panel's quick clean.
const PANEL_JOB = 99;

describe('start of the page', () => {
  it('with onboarding done: the scanning screen first, exactly one scan', async () => {
    const { s, firstScreen } = await mountStore();
    const fake = activeFake();
    expect(firstScreen).toBe('scanning');
    expect(fake.count('has_full_disk_access')).toBe(1);
    expect(fake.count('start_scan')).toBe(1);
    expect(fake.count('disk_stats')).toBe(1);
    expect(fake.count('home_dir')).toBe(1);
    expect(s().screen).toBe('scanning');
    expect(s().disk).toEqual({ total_bytes: 494_384_795_648, free_bytes: 121_634_000_000 });
    expect(s().home).toBe(HOME);
    expect(getHome()).toBe(HOME);
  });

  it('subscribes before it starts the scan', async () => {
    await mountStore();
    const kinds = activeFake().calls.map((m) => (m.kind === 'invoke' ? m.cmd : m.kind));
    expect(kinds.indexOf('start_scan')).toBeGreaterThan(kinds.lastIndexOf('listen'));
  });

  it('without Full Disk Access: the permission screen and no scan', async () => {
    installFakeBridge({ fullDiskAccess: false });
    const { s } = await mountStore();
    expect(s().screen).toBe('permission');
    expect(activeFake().count('start_scan')).toBe(0);
  });

  it('a rejected access question counts as no access', async () => {
    installFakeBridge({ rejects: { has_full_disk_access: 'Something went wrong.' } });
    const { s } = await mountStore();
    expect(s().screen).toBe('permission');
    expect(activeFake().count('start_scan')).toBe(0);
  });

  it('before onboarding: the onboarding screen, no question and no scan; finishing it scans', async () => {
    const { s, store, firstScreen } = await mountStore({ onboarded: false });
    const fake = activeFake();
    expect(firstScreen).toBe('onboarding');
    expect(fake.count('has_full_disk_access')).toBe(0);
    expect(fake.count('start_scan')).toBe(0);
    await act(() => store().finishOnboarding());
    expect(readPref('onboarded')).toBe('1');
    expect(s().screen).toBe('scanning');
    expect(fake.count('start_scan')).toBe(1);
  });

  it('keeps the empty home and zero disk figures when the questions fail', async () => {
    installFakeBridge({ rejects: { home_dir: 'no', disk_stats: 'no' } });
    const { s } = await mountStore();
    expect(s().home).toBe('');
    expect(s().disk).toEqual({ total_bytes: 0, free_bytes: 0 });
  });

  it('unsubscribes everything when it goes away', async () => {
    const { view } = await mountStore();
    const fake = activeFake();
    expect(fake.listenerCount('scan://source')).toBe(1);
    view.unmount();
    await settle();
    expect([...fake.subscriptions.values()]).toEqual([]);
  });
});

describe('scan events', () => {
  it('sixteen results in one tick all land, in arrival order', async () => {
    const { s } = await mountStore();
    const fake = activeFake();
    const results = sampleSourceResults(HOME).reverse();
    act(() => {
      for (const r of results) {
        fake.emit('scan://current', r.source);
        fake.emit('scan://source', r);
      }
    });
    expect(s().sources.size).toBe(16);
    expect([...s().sources.keys()]).toEqual([...SOURCES].reverse());
    expect(s().scanCurrent).toBe('caches');
  });

  it('a second result for a source replaces the first in its place', async () => {
    const { s } = await mountStore();
    await emit('scan://source', sourceResult('caches', []));
    await emit('scan://source', sourceResult('logs', []));
    const again = sourceResult('caches', [scanItem('/c', 'caches', 5, 'green', 'r')]);
    await emit('scan://source', again);
    expect([...s().sources.keys()]).toEqual(['caches', 'logs']);
    expect(s().sources.get('caches')).toEqual(again);
  });

  it.each([
    ['scanning', 0, 'allclean'],
    ['scanning', 12, 'home'],
    ['home', 0, 'home'],
    ['review', 12, 'review'],
  ])('on %s, a scan that found %d bytes ends on %s', async (screen, total, after) => {
    const { s, store } = await mountStore();
    await act(() => store().go(screen));
    const fake = activeFake();
    fake.clearCalls();
    await emit('scan://done', { total_bytes: total, sources_done: 16, sources_skipped: 0, full_disk_access: true });
    await settle();
    expect(s().screen).toBe(after);
    expect(s().scanDoneAt).toEqual(expect.any(Number));
    expect(fake.count('start_duplicates_scan')).toBe(1);
    expect(fake.count('disk_stats')).toBe(1);
  });

  it('a duplicate search the native side does not know yet is no unhandled rejection', async () => {
    installFakeBridge({ missing: ['start_duplicates_scan'] });
    const { s } = await mountStore();
    act(() => activeFake().runScan());
    await settle();
    expect(s().screen).toBe('home');
  });

  it('a new scan empties the results and keeps the selection overrides', async () => {
    const { s, store } = await mountStore();
    act(() => activeFake().runScan());
    await settle();
    const item = s().sources.get('caches').items[0];
    await act(() => store().toggleReviewItem(item));
    expect(store().isSelected(item)).toBe(false);
    await act(() => store().startScan());
    expect(s().sources.size).toBe(0);
    expect(s().scanDoneAt).toBeNull();
    await act(() => activeFake().runScan());
    expect(store().isSelected(s().sources.get('caches').items[0])).toBe(false);
  });
});

describe('selection', () => {
  const results = [
    sourceResult('caches', [
      scanItem('/g1', 'caches', 10, 'green', 'r'),
      scanItem('/g2', 'caches', 20, 'green', 'r'),
      scanItem('/red', 'caches', 30, 'red', 'r'),
    ]),
    sourceResult('downloads', [scanItem('/a1', 'downloads', 40, 'amber', 'r')]),
    sourceResult('protected', [scanItem('/mail', 'protected', 50, 'red', 'r')]),
    sourceResult('mystery', [scanItem('/m', 'mystery', 60, 'green', 'r')]),
    sourceResult('trash', [scanItem('/t', 'trash', 70, 'green', 'r')]),
  ];

  it('itemsFor leaves out red, deselected and unknown items', async () => {
    const { store } = await mountStore();
    await act(() => activeFake().runScan({ results }));
    const paths = (ids) => store().itemsFor(ids).map((i) => i.path);
    const all = CATEGORIES.map((c) => c.id);
    expect(paths(all)).toEqual(['/g1', '/g2', '/t']);
    expect(paths(['caches'])).toEqual(['/g1', '/g2']);
    expect(paths(['amber-system'])).toEqual([]);
    await act(() => store().toggleReviewItem(store().s.sources.get('caches').items[0]));
    await act(() => store().toggleReviewItem(store().s.sources.get('downloads').items[0]));
    expect(paths(all)).toEqual(['/g2', '/a1', '/t']);
  });

  it('a red item can never be selected', async () => {
    const { store, s } = await mountStore();
    await act(() => activeFake().runScan({ results }));
    const red = s().sources.get('caches').items[2];
    const before = s().reviewOverride;
    await act(() => store().toggleReviewItem(red));
    expect(s().reviewOverride).toBe(before);
    expect(store().isSelected(red)).toBe(false);
  });

  it('two toggles in one tick both count', async () => {
    const { store, s } = await mountStore();
    await act(() => activeFake().runScan({ results }));
    const g1 = s().sources.get('caches').items[0];
    act(() => {
      store().toggleReviewItem(g1);
      store().toggleReviewItem(g1);
    });
    expect(store().isSelected(g1)).toBe(true);
    expect(s().reviewOverride.get('/g1')).toBe(true);
  });

  it('one-click categories take the Trash only while auto-empty is off', () => {
    expect(oneClickCategories(0)).toEqual(['caches', 'logs', 'trash', 'dev', 'installers']);
    expect(oneClickCategories(7)).toEqual(['caches', 'logs', 'dev', 'installers']);
    expect(oneClickCategories(undefined)).toEqual(['caches', 'logs', 'dev', 'installers']);
    expect(categoryForSource('protected')).toBeNull();
    expect(categoryForSource('sandbox_caches').id).toBe('caches');
  });
});

describe('cleans', () => {
  async function scanned() {
    const m = await mountStore();
    await act(() => activeFake().runScan());
    await act(() => m.store().go('review'));
    activeFake().clearCalls();
    return m;
  }

  it('sends the selected items as clean requests and opens the cleaning screen', async () => {
    const { store, s } = await scanned();
    await act(() => store().startClean(['logs', 'dev'], false));
    const args = activeFake().lastArgs('start_clean');
    expect(args.trashConfirmed).toBe(false);
    expect(args.items.map((i) => i.path)).toEqual([
      `${HOME}/Library/Logs/DiagnosticReports`,
      `${HOME}/Library/Developer/Xcode/DerivedData`,
      `${HOME}/.npm/_cacache`,
    ]);
    expect(Object.keys(args.items[0])).toEqual(['path', 'name', 'category', 'size', 'kind']);
    expect(s().screen).toBe('cleaning');
    expect(s().cleanOrigin).toBe('review');
  });

  it('with nothing selected nothing changes and nothing is sent', async () => {
    const { store, s } = await scanned();
    await act(() => store().startClean(['ai-models', 'amber-system'], false));
    expect(activeFake().count('start_clean')).toBe(0);
    expect(s().screen).toBe('review');
  });

  it('prunes what a progress record shows freed or trashed, also where a later record says skipped', async () => {
    const results = [
      sourceResult('caches', [
        scanItem('/freed', 'caches', 1, 'green', 'r'),
        scanItem('/trashed', 'caches', 2, 'green', 'r'),
        scanItem('/skipped', 'caches', 3, 'green', 'r'),
        scanItem('/silent', 'caches', 4, 'green', 'r'),
        scanItem('/flip', 'caches', 5, 'green', 'r'),
        scanItem('/untouched', 'caches', 6, 'amber', 'r'),
      ]),
      sourceResult('docker', [], 'Docker is not installed.'),
    ];
    const { store, s } = await mountStore();
    await act(() => activeFake().runScan({ results }));
    await act(() => store().startClean(['caches'], false));
    expect(activeFake().lastArgs('start_clean').items).toHaveLength(5);
    act(() => {
      const fake = activeFake();
      fake.emit('clean://progress', progress('/freed', 'freed'));
      fake.emit('clean://progress', progress('/trashed', 'trashed'));
      fake.emit('clean://progress', progress('/skipped', 'skipped'));
      fake.emit('clean://progress', progress('/flip', 'freed'));
      // A second request for a folder that is gone: it is not kept for that.
      fake.emit('clean://progress', progress('/flip', 'skipped'));
      fake.emit('clean://done', done(6, 2));
    });
    await settle();
    expect(s().sources.get('caches').items.map((i) => i.path)).toEqual(['/skipped', '/silent', '/untouched']);
    expect(s().sources.get('docker').skipped).toBe('Docker is not installed.');
    expect(s().cleanEvents).toHaveLength(5);
    expect(s().cleanSummary).toEqual(done(6, 2));
    expect(s().lastFreedBytes).toBe(6);
    expect(s().lastTrashedBytes).toBe(2);
    expect(s().lastCleanedAt).toEqual(expect.any(Number));
    expect(s().cleanedSinceScan).toBe(true);
  });

  it('a later clean end does not prune again with an earlier clean’s records', async () => {
    const { store, s } = await scanned();
    const first = s().sources.get('caches').items[0];
    await act(() => store().startClean(['caches'], false));
    await emit('clean://progress', progress(first.path, 'freed'));
    await emit('clean://done', done(1, 0));
    // A rescan finds the rebuilt cache again; then a quick clean from the panel ends.
    await act(() => store().startScan());
    await act(() => activeFake().runScan());
    await emit('clean://done', done(0, 0, PANEL_JOB));
    expect(s().sources.get('caches').items.map((i) => i.path)).toContain(first.path);
  });

  it('a clean that ends on another screen leaves the screen alone', async () => {
    const { store, s } = await scanned();
    await act(() => store().startClean(['caches'], false));
    await act(() => store().go('settings'));
    act(() => activeFake().runClean(activeFake().lastArgs('start_clean').items));
    await settle();
    expect(s().screen).toBe('settings');
    expect(s().cleanSummary).not.toBeNull();
  });

  // A folder's contents are asked for only as the source offered them; a
  // picked file is always that one entry, whatever it is called.
  it('keeps each scan item’s kind and sends every hand-picked record as one entry', async () => {
    const saved = `${HOME}/Library/Saved Application State`;
    const results = SOURCES.map((source) =>
      source === 'sandbox_caches'
        ? sourceResult(source, [
            scanItem(`${saved}/*`, source, 4_000_000, 'green', 'Window-restore state.', 'Saved window states', 'contents'),
            scanItem(`${HOME}/Library/Caches/*`, source, 2_000_000, 'green', 'A folder named *.', '*'),
          ])
        : sourceResult(source, []),
    );
    const { store } = await mountStore();
    await act(() => activeFake().runScan({ results }));
    activeFake().clearCalls();
    await act(() => store().startClean(['caches'], false));
    expect(activeFake().lastArgs('start_clean').items.map((i) => [i.path, i.kind])).toEqual([
      [`${saved}/*`, 'contents'],
      [`${HOME}/Library/Caches/*`, 'entry'],
    ]);
    act(() => activeFake().runClean(activeFake().lastArgs('start_clean').items));
    await settle();
    const star = { path: `${HOME}/Downloads/*`, name: '*', size: 10, kind: 'contents' };
    await act(() => store().startManualDelete([star]));
    expect(activeFake().lastArgs('start_clean').items).toEqual([{ ...star, category: 'manual_delete', kind: 'entry' }]);
  });

  it.each([
    ['startManualTrash', 'manual', false],
    ['startManualDelete', 'manual_delete', true],
    ['startDeleteTrashItems', 'trash', true],
  ])('%s sends category %s with trashConfirmed %s, keeping the records’ fields', async (action, category, confirmed) => {
    const { store, s } = await scanned();
    const file = { path: `${HOME}/Desktop/a.png`, name: 'a.png', size: 2_400_000, taken_ms: 5, folder: 'Desktop' };
    await act(() => store()[action]([]));
    expect(activeFake().count('start_clean')).toBe(0);
    await act(() => store()[action]([file]));
    expect(activeFake().lastArgs('start_clean')).toEqual({ items: [{ ...file, category, kind: 'entry' }], trashConfirmed: confirmed });
    expect(s().screen).toBe('cleaning');
    expect(s().cleanOrigin).toBe('review');
  });

  it('an uninstall empties the app list and sends the paths', async () => {
    const { store, s } = await mountStore();
    await act(() => store().startAppScan());
    await act(() => activeFake().runAppScan());
    expect(s().apps).toHaveLength(3);
    await act(() => store().startUninstall(['/Applications/Zoom.app']));
    expect(activeFake().lastArgs('uninstall_apps')).toEqual({ paths: ['/Applications/Zoom.app'] });
    expect(s().apps).toEqual([]);
    expect(s().screen).toBe('cleaning');
    // Until its end arrives a second one waits for nothing: it is not sent.
    await act(() => store().startUninstallItems(['/Applications/Zoom.app', `${HOME}/Library/Caches/Zoom`]));
    expect(activeFake().count('uninstall_items')).toBe(0);
    act(() => activeFake().runUninstall(['/Applications/Zoom.app']));
    await settle();
    expect(s().cleanSummary).toEqual(done(0, 289_000_000));
    await act(() => store().startUninstallItems(['/Applications/Zoom.app', `${HOME}/Library/Caches/Zoom`]));
    expect(activeFake().lastArgs('uninstall_items').paths).toHaveLength(2);
    expect(s().cleanOrigin).toBe('scanning');
  });
});

describe('one place once, one clean at a time', () => {
  const torch = scanItem(`${HOME}/.cache/torch`, 'dev_caches', 900_000_000, 'amber', 'r');
  const hub = scanItem(`${HOME}/.cache/torch/hub`, 'ai_models', 700_000_000, 'amber', 'r', 'PyTorch hub cache');
  const whisper = scanItem(`${HOME}/.cache/whisper`, 'ai_models', 300_000_000, 'amber', 'r', 'Whisper models');
  const pip = scanItem(`${HOME}/.cache/pip`, 'dev_caches', 40_000_000, 'green', 'r');
  const results = SOURCES.map((source) =>
    source === 'dev_caches'
      ? sourceResult(source, [torch, { ...whisper, category: 'dev_caches', name: 'whisper' }, pip])
      : source === 'ai_models'
        ? sourceResult(source, [hub, whisper])
        : sourceResult(source, []),
  );

  async function scannedNested() {
    const m = await mountStore();
    await act(() => activeFake().runScan({ results }));
    for (const item of [torch, hub, whisper]) await act(() => m.store().toggleReviewItem(item));
    activeFake().clearCalls();
    return m;
  }

  it('sends a nested and a duplicated path once, and prunes what lay under them after the end', async () => {
    const { store, s } = await scannedNested();
    expect(store().itemsFor(CATEGORIES.map((c) => c.id)).reduce((n, i) => n + i.size, 0)).toBe(1_240_000_000);
    await act(() => store().startClean(CATEGORIES.map((c) => c.id), false));
    const sent = activeFake().lastArgs('start_clean').items;
    expect(sent.map((i) => i.path)).toEqual([torch.path, whisper.path, pip.path]);
    act(() => activeFake().runClean(sent));
    await settle();
    expect(s().sources.get('ai_models').items).toEqual([]);
    expect(s().sources.get('dev_caches').items).toEqual([]);
    expect(s().cleanSummary.skipped).toEqual([]);
  });

  it('a second clean while one runs sends nothing and brings the user back to the running one', async () => {
    const { store, s } = await scannedNested();
    await act(() => store().startClean(['dev'], false));
    const sent = activeFake().lastArgs('start_clean').items;
    await act(() => store().go('aimodels'));
    await act(() => store().startClean(['ai-models'], false));
    await act(() => store().startManualTrash([{ path: `${HOME}/Desktop/a.png`, name: 'a.png', size: 1 }]));
    expect(activeFake().count('start_clean')).toBe(1);
    expect(s().screen).toBe('cleaning');
    expect(s().cleanOrigin).toBe('home');
    expect(store().cleanBusy()).toBe(true);
    act(() => activeFake().runClean(sent));
    await settle();
    expect(store().cleanBusy()).toBe(false);
    // The models went with the folders that held them: nothing of them is left to send.
    await act(() => store().startClean(['ai-models'], false));
    expect(activeFake().count('start_clean')).toBe(1);
    await act(() => store().startManualTrash([{ path: `${HOME}/Desktop/a.png`, name: 'a.png', size: 1 }]));
    expect(activeFake().count('start_clean')).toBe(2);
  });

  it('two presses in one tick start one clean', async () => {
    const { store } = await scannedNested();
    await act(async () => {
      store().startClean(['dev'], false);
      store().startClean(['dev'], false);
    });
    expect(activeFake().count('start_clean')).toBe(1);
  });

  it("the summary is this clean's end, though the panel's quick clean ends first", async () => {
    const { store, s } = await scannedNested();
    await act(() => store().startClean(['dev'], false));
    const sent = activeFake().lastArgs('start_clean').items;
    act(() => activeFake().runClean([{ path: `${HOME}/Library/Caches/q`, name: 'q', category: 'caches', size: 5 }], false, PANEL_JOB));
    await settle();
    expect(s().cleanSummary).toBeNull();
    expect(s().cleanEvents).toEqual([]);
    expect(s().lastFreedBytes).toBe(0);  // another window's figures are not this one's
    act(() => activeFake().runClean(sent));
    await settle();
    expect(s().cleanSummary.freed_bytes + s().cleanSummary.trashed_bytes).toBe(1_240_000_000);
    expect(s().cleanEvents.map((e) => e.path)).toEqual(sent.map((i) => i.path));
    expect(s().lastCleanJob).toBe(activeFake().lastJob);
  });

  it('a refused start keeps its sentence and lets the next clean start', async () => {
    const { store, s } = await scannedNested();
    activeFake().reject('start_clean', 'invalid args `items` for command `start_clean`: too long');
    await act(() => store().startClean(['dev'], false));
    expect(s().cleanError).toBe('invalid args `items` for command `start_clean`: too long');
    expect(store().cleanBusy()).toBe(false);
    activeFake().answer('start_clean', (_, f) => f.newJob());
    await act(() => store().startClean(['dev'], false));
    expect(s().cleanError).toBe('');
    expect(activeFake().count('start_clean')).toBe(2);
  });

  it('after every clean the Trash is listed again for the badge', async () => {
    const { store, s } = await scannedNested();
    activeFake().answer('list_trash', [scanItem(`${HOME}/.Trash/torch`, 'trash', 900_000_000, 'green', 'r')]);
    await act(() => store().startClean(['dev'], false));
    act(() => activeFake().runClean(activeFake().lastArgs('start_clean').items));
    await settle();
    expect(activeFake().count('list_trash')).toBe(1);
    expect(trashTotal(s())).toBe(900_000_000);
  });
});

describe('app scan', () => {
  it('starts once until apps://done, and lists each path once', async () => {
    const { store, s } = await mountStore();
    const fake = activeFake();
    await act(() => store().startAppScan());
    await act(() => store().startAppScan());
    expect(fake.count('start_app_scan')).toBe(1);
    expect(s().appsLoading).toBe(true);
    const app = fake.apps[0];
    act(() => {
      fake.emit('apps://item', app);
      fake.emit('apps://item', { ...app, size: 1 });
      fake.emit('apps://done');
    });
    expect(s().apps).toEqual([app]);
    expect(s().appsLoading).toBe(false);
    await act(() => store().startAppScan());
    expect(fake.count('start_app_scan')).toBe(2);
  });

  it('a rejected start lets a later one try again', async () => {
    installFakeBridge({ missing: ['start_app_scan'] });
    const { store, s } = await mountStore();
    await act(() => store().startAppScan());
    expect(s().appsLoading).toBe(false);
    await act(() => store().startAppScan());
    expect(activeFake().count('start_app_scan')).toBe(2);
  });

  it('keeps the last duplicate report', async () => {
    const { s } = await mountStore();
    await emit('dupes://done', { groups: [], large: [], wasted_total: 0 });
    expect(s().dupes).toEqual({ groups: [], large: [], wasted_total: 0 });
  });
});

describe('the settings record', () => {
  const STORED = { clean_method: 'immediate', auto_empty_days: 14, whitelist: [], updates_auto: true, unprotected: [] };

  it('is read as the page starts and sent whole with each change, which holds over an answer asked before it', async () => {
    installFakeBridge({ settings: { auto_empty_days: 14 } });
    const { store, s } = await mountStore();
    const fake = activeFake();
    expect(s().settings).toEqual(STORED);
    expect(s().updatesAutoAtStart).toBe(true);
    // A screen opens and reads again; the user changes the delay before that answers.
    fake.hold('get_settings');
    act(() => store().loadSettings());
    let answer;
    await act(async () => {
      answer = await store().saveSettings({ auto_empty_days: 7 });
    });
    expect(answer).toBeNull();
    expect(fake.lastArgs('set_settings').settings).toEqual({ ...STORED, auto_empty_days: 7 });
    await act(() => fake.release('get_settings', STORED));
    expect(s().settings.auto_empty_days).toBe(7);
    await act(() => store().saveSettings({ updates_auto: false }));
    expect(fake.lastArgs('set_settings').settings).toEqual({ ...STORED, auto_empty_days: 7, updates_auto: false });
    // Update checks follow what was set as the page started.
    expect(s().updatesAutoAtStart).toBe(true);
    expect(fake.count('get_settings')).toBe(2);
  });

  it.each([
    ['shows what is stored', true],
    ['shows the record as it was when even that cannot be read', false],
  ])('a save that could not be written answers its sentence and %s', async (_, readable) => {
    const sentence = "Quvel couldn't save your settings: Read-only file system (os error 30). What was saved before still holds.";
    let asked = 0;
    installFakeBridge({
      settings: { auto_empty_days: 14 },
      rejects: { set_settings: sentence },
      answers: { get_settings: (args, fake) => (asked++ === 0 || readable ? fake.settings : Promise.reject('unreadable')) },
    });
    const { store, s } = await mountStore();
    let answer;
    await act(async () => {
      answer = await store().saveSettings({ auto_empty_days: 7 });
    });
    await settle();
    expect(answer).toBe(sentence);
    expect(s().settings.auto_empty_days).toBe(14);
    expect(store().currentSettings().auto_empty_days).toBe(14);
  });

  it('a first question that fails leaves no record, and is asked again when a screen needs one', async () => {
    let asked = 0;
    installFakeBridge({ answers: { get_settings: (args, fake) => (asked++ === 0 ? Promise.reject('no') : fake.settings) } });
    const { store, s } = await mountStore();
    expect([s().settings, s().settingsStatus, s().updatesAutoAtStart]).toEqual([null, 'failed', false]);
    expect(await store().saveSettings({ auto_empty_days: 7 })).toBeNull();
    expect(activeFake().count('set_settings')).toBe(0);
    act(() => store().loadSettings());
    await settle();
    expect(s().settings).toEqual({ ...STORED, auto_empty_days: 0 });
    expect(s().updatesAutoAtStart).toBe(false);
  });
});
