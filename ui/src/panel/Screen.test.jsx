import { StrictMode } from 'react';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { appIconCache } from '../components/useAppIcon.js';
import { emit, fake, settle } from '../testing/appHarness.jsx';
import { installFakeBridge, listed } from '../testing/fakeBridge.js';
import Panel from './Screen.jsx';
import { AFTER_PURGE_MS } from './useFreeMemory.js';
import { AFTER_QUIT_MS, REFRESH_MS } from './useFigures.js';
import { showState } from '../testing/appHarness.jsx';
import { states } from './states.js';

const meters = () => screen.getAllByTestId('meter').map((m) => m.textContent);
const message = () => screen.queryByTestId('panel-message')?.textContent ?? '';
const press = async (name) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
};
const release = (key, ...value) => act(() => fake().release(key, ...value));
// The figures' poll runs only when the test moves the clock.
const pollsHeld = () => vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
const advance = async (ms) => {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
  await settle();
};

async function mountPanel(search = '?panel=1') {
  window.history.replaceState(null, '', `/index.html${search}`);
  const view = render(
    <StrictMode>
      <Panel />
    </StrictMode>,
  );
  await settle();
  return view;
}

// Records of the job whose start the fake answered last, unless told another.
const done = (freed, trashed, job = fake().lastJob) => ({ freed_bytes: freed, trashed_bytes: trashed, skipped: [], job });
const step = (n, total, freed, job = fake().lastJob) => ({
  path: `/Users/ann/Library/Caches/c${n}`, name: `c${n}`, size: 1, verb: 'freed', detail: '',
  freed_bytes: freed, trashed_bytes: 0, done: n, total, job,
});
// A report from within the `position`th item of `total`, the one at hand.
const report = (position, total, bytes, entries, job = fake().lastJob) => ({
  path: '/Users/ann/Library/Caches/com.example.big', name: 'com.example.big', went_bytes: bytes, went_entries: entries,
  position, total, job,
});
const box = () => screen.getByTestId('panel-clean').textContent;
// A clean of the main window.
const WINDOW_JOB = 42;

afterEach(() => window.history.replaceState(null, '', '/'));

describe('the menu-bar panel', () => {
  it('reads zero and Normal before the first answers, then shows them', async () => {
    await showState('panel', 'measuring');
    expect(meters()).toEqual(['CPU0%', 'Memory0%', 'Disk used0%']);
    expect(screen.getByTestId('panel-pressure').textContent).toBe('Memory pressureNormal');
    expect(screen.queryAllByTestId('panel-app')).toHaveLength(0);
    expect(screen.getByText('Using the most memory')).toBeTruthy();
    expect(screen.queryByTestId('panel-no-apps')).toBeNull();

    await release('mem_stats');
    await release('disk_stats');
    await settle();
    expect(meters()).toEqual(['CPU14%', 'Memory62%', 'Disk used75%121.6 GB free']);
    expect(screen.getAllByTestId('panel-app').map((r) => r.textContent)).toEqual(['Safari1.5 GBQuit', 'Slack690 MBQuit']);
  });

  it.each([
    ['high', 'High'],
    ['elevated', 'Elevated'],
    ['something new', 'Normal'],
  ])('pressure %s reads %s, and a disk of total 0 reads no share but 0 B free', async (pressure, label) => {
    installFakeBridge({
      answers: {
        mem_stats: { pressure, mem_used_pct: 91, cpu_pct: 100, top_apps: [] },
        disk_stats: { total_bytes: 0, free_bytes: 0 },
      },
    });
    await mountPanel();
    expect(screen.getByTestId('panel-pressure').textContent).toBe(`Memory pressure${label}`);
    expect(meters()).toEqual(['CPU100%', 'Memory91%', 'Disk used0%0 B free']);
    // An answer without apps says so rather than leaving the list blank.
    expect(screen.getByTestId('panel-no-apps').textContent).toBe('No app from your Applications folders is running.');
  });

  it('polls every 5 s and on each opening, never with a call still out, and stops when it goes', async () => {
    vi.useFakeTimers();
    const view = await mountPanel();
    expect([fake().count('mem_stats'), fake().count('disk_stats')]).toEqual([1, 1]);
    await advance(REFRESH_MS - 1);
    expect(fake().count('mem_stats')).toBe(1);
    await advance(1);
    expect([fake().count('mem_stats'), fake().count('disk_stats')]).toEqual([2, 2]);

    fake().hold('mem_stats');
    await advance(REFRESH_MS);
    expect(fake().count('mem_stats')).toBe(3);
    await advance(REFRESH_MS);
    await emit('panel://opened');
    // Neither the tick nor the opening asked again while the call is out...
    expect(fake().count('mem_stats')).toBe(3);
    expect(fake().count('disk_stats')).toBe(5);
    // ...and the opening's refresh follows once it has answered.
    await release('mem_stats');
    await settle();
    expect(fake().count('mem_stats')).toBe(4);

    view.unmount();
    await settle();
    await advance(REFRESH_MS * 3);
    expect(fake().count('mem_stats')).toBe(4);
    for (const e of ['panel://opened', 'clean://progress', 'clean://working', 'clean://done']) expect(fake().listenerCount(e)).toBe(0);
  });

  it('follows a quick clean from its first progress to "Done", then refreshes', async () => {
    // Only the clean's end asks for the figures here: the 5 s poll waits for the test.
    pollsHeld();
    await mountPanel();
    await press('Quick Clean');
    expect(fake().count('quick_clean')).toBe(1);
    // The button stays until the clean reports.
    expect(screen.getByRole('button', { name: 'Quick Clean' })).toBeTruthy();

    await emit('clean://progress', step(1, 3, 40_000_000));
    expect(screen.queryByRole('button', { name: 'Quick Clean' })).toBeNull();
    expect(screen.getByTestId('panel-clean').textContent).toBe('40 MBCleaning… 1/3');
    await emit('clean://progress', step(3, 3, 1_240_000_000));
    expect(screen.getByTestId('panel-clean').textContent).toBe('1.2 GBCleaning… 3/3');

    const before = fake().count('mem_stats');
    await emit('clean://done', done(1_240_000_000, 310_000_000));
    expect(message()).toBe('Done: 1.2 GB freed · 310 MB to Trash');
    expect(screen.getByRole('button', { name: 'Quick Clean' })).toBeTruthy();
    expect(fake().count('mem_stats')).toBe(before + 1);
    expect(fake().count('disk_stats')).toBe(before + 1);

    // A clean that finds nothing green goes straight to its end; a new press
    // clears the old line at once.
    await press('Quick Clean');
    expect(message()).toBe('');
    await emit('clean://done', done(0, 0));
    expect(message()).toBe('Done: 0 B freed · 0 B to Trash');
  });

  it('moves within a long item: the figure and the item at hand follow each report until its record ends them', async () => {
    await mountPanel();
    await press('Quick Clean');
    await emit('clean://working', report(1, 3, 10_000_000, 1_000));
    expect(screen.queryByRole('button', { name: 'Quick Clean' })).toBeNull();
    expect(box()).toBe('10 MBCleaning… 0/3com.example.big · 1,000 items so far');
    await emit('clean://working', report(1, 3, 250_000_000, 61_000));
    expect(box()).toBe('250 MBCleaning… 0/3com.example.big · 61,000 items so far');
    // Another job's report changes nothing here.
    await emit('clean://working', report(4, 9, 900_000_000, 5, WINDOW_JOB));
    expect(box()).toBe('250 MBCleaning… 0/3com.example.big · 61,000 items so far');

    await emit('clean://progress', step(1, 3, 614_000_000));
    expect(box()).toBe('614 MBCleaning… 1/3');
    // A report that crossed its item's record on the way counts no more.
    await emit('clean://working', report(1, 3, 600_000_000, 149_000));
    expect(box()).toBe('614 MBCleaning… 1/3');
    await emit('clean://working', report(2, 3, 2_000_000, 10));
    expect(box()).toBe('616 MBCleaning… 1/3com.example.big · 10 items so far');
    await emit('clean://done', done(616_000_000, 0));
    expect(message()).toBe('Done: 616 MB freed · 0 B to Trash');
    expect(screen.queryByTestId('panel-current')).toBeNull();
  });

  it.each([
    ['already running when it is pressed', true],
    ['heard from only after the press', false],
  ])("says it waits for the main window's clean %s, then follows its own", async (_, before) => {
    await mountPanel();
    const windowReports = () => emit('clean://working', report(3, 600, 1_000, 1, WINDOW_JOB));
    // A clean that ended before the press is not waited for.
    await emit('clean://progress', step(1, 1, 5, 7));
    await emit('clean://done', done(5, 0, 7));
    if (before) await windowReports();
    await press('Quick Clean');
    if (!before) {
      expect(screen.queryByTestId('panel-waiting')).toBeNull();
      await windowReports();
    }
    expect(screen.getByTestId('panel-waiting').textContent).toBe("Waiting for the clean in Quvel's window…");
    expect(screen.getByRole('button', { name: 'Quick Clean' }).disabled).toBe(true);
    await emit('clean://progress', step(3, 600, 1_000, WINDOW_JOB));
    expect(screen.getByTestId('panel-waiting')).toBeTruthy();

    // Its turn: it reads its sources, then reports.
    await emit('clean://done', done(0, 1_000, WINDOW_JOB));
    expect(screen.queryByTestId('panel-waiting')).toBeNull();
    expect(box()).toBe('Quick CleanRuns the safe green clean without opening the app.');
    await emit('clean://working', report(1, 2, 3_000_000, 400));
    expect(box()).toBe('3 MBCleaning… 0/2com.example.big · 400 items so far');
    await emit('clean://done', done(3_000_000, 0));
    expect(message()).toBe('Done: 3 MB freed · 0 B to Trash');
    expect(screen.getByRole('button', { name: 'Quick Clean' }).disabled).toBe(false);
  });

  it('names the first item the quick clean skipped with its reason and counts the rest, apart from what something else had removed first', async () => {
    const skip = (name, reason) => ({ name, path: `/Users/ann/Library/Caches/${name}`, reason, size: 5 });
    const ended = (skipped) => ({ ...done(1_000_000, 0), skipped });
    await mountPanel();
    await press('Quick Clean');
    await emit('clean://done', ended([skip('a', 'Refused: /Users/ann/Library/Caches/a is protected'), skip('b', "Couldn't remove b"), skip('e', "Couldn't remove e")]));
    expect(message()).toBe('Done: 1 MB freed · 0 B to Trash · 3 skipped\na: Refused: /Users/ann/Library/Caches/a is protected · 2 more in History');
    // What something else removed first is gone as asked: neither named nor counted as kept.
    await press('Quick Clean');
    await emit('clean://done', ended([skip('c', 'Already gone. Something else removed it first.'), skip('d', "Couldn't remove d")]));
    expect(message()).toBe("Done: 1 MB freed · 0 B to Trash · 1 skipped · 1 already gone\nd: Couldn't remove d");
    await press('Quick Clean');
    await emit('clean://done', ended([skip('c', 'Already gone. Something else removed it first.')]));
    expect(message()).toBe('Done: 1 MB freed · 0 B to Trash · 1 already gone');
  });

  // What another user owns outside the Trash is left with its own sentence, which sends the
  // user nowhere: the panel offers no Finder for it.
  it('tells what another user owns as the clean says it, with no way to Finder', async () => {
    const said = 'Partly removed: 6 MB freed; 3 items inside stay: 2 belong to another user, 1 is locked';
    await mountPanel();
    await press('Quick Clean');
    await emit('clean://done', { ...done(6_000_000, 0), skipped: [{ name: 'com.partial.cache', path: '/Users/ann/Library/Caches/com.partial.cache', reason: said, size: 8_000_000, went: 6_000_000 }] });
    expect(message()).toBe(`Done: 6 MB freed · 0 B to Trash · 1 skipped\ncom.partial.cache: ${said}`);
    expect(message()).not.toContain('Finder');
    expect(screen.queryByRole('button', { name: /Finder/ })).toBeNull();
  });

  it('starts one quick clean per click: further presses while it runs start nothing, and its own figure shows', async () => {
    await mountPanel();
    await press('Quick Clean');
    await press('Quick Clean');
    expect(fake().count('quick_clean')).toBe(1);
    expect(screen.getByRole('button', { name: 'Quick Clean' }).disabled).toBe(true);
    await emit('clean://done', done(35_000_000, 0));
    expect(message()).toBe('Done: 35 MB freed · 0 B to Trash');
    expect(screen.getByRole('button', { name: 'Quick Clean' }).disabled).toBe(false);
    await press('Quick Clean');
    expect(fake().count('quick_clean')).toBe(2);
  });

  it('follows the appearance the main window stores, when it changes and when the panel opens', async () => {
    await mountPanel();
    const theme = () => document.documentElement.getAttribute('data-theme');
    window.localStorage.setItem('quvel.theme2', 'light');
    await act(async () => window.dispatchEvent(new StorageEvent('storage', { key: 'quvel.theme2', newValue: 'light' })));
    expect(theme()).toBe('light');
    window.localStorage.setItem('quvel.theme2', 'dark');
    await emit('panel://opened', null);
    expect(theme()).toBe('dark');
    window.localStorage.clear();
  });

  it("shows only its own quick clean: the main window's clean changes neither its view nor its line, only the figures", async () => {
    // Only the clean's end asks for the figures here: the 5 s poll waits for the test.
    pollsHeld();
    await mountPanel();
    const asked = fake().count('mem_stats');
    await emit('clean://progress', step(1, 2, 60_000_000, WINDOW_JOB));
    expect(screen.getByRole('button', { name: 'Quick Clean' })).toBeTruthy();
    await emit('clean://done', done(0, 60_000_000, WINDOW_JOB));
    expect(message()).toBe('');
    expect(fake().count('mem_stats')).toBe(asked + 1);

    await press('Quick Clean');
    await emit('clean://progress', step(1, 2, 326_000_000));
    // The other clean's records and end arrive while this one is shown.
    await emit('clean://progress', step(5, 9, 1_000, WINDOW_JOB));
    await emit('clean://done', done(0, 60_000_000, WINDOW_JOB));
    expect(screen.getByTestId('panel-clean').textContent).toBe('326 MBCleaning… 1/2');
    expect(message()).toBe('');
    await emit('clean://done', done(326_000_000, 0));
    expect(message()).toBe('Done: 326 MB freed · 0 B to Trash');
    await emit('clean://done', done(0, 60_000_000, WINDOW_JOB));
    expect(message()).toBe('Done: 326 MB freed · 0 B to Trash');
  });

  it.each([
    ['its first progress', 'progress', '40 MBCleaning… 1/2'],
    ['a report from within its second item', 'working', '41 MBCleaning… 1/2com.example.big · 30 items so far'],
    ['its end', 'done', null],
  ])("keeps %s when it comes before the command's answer, and nothing of another job", async (_, last, shown) => {
    installFakeBridge({ hold: ['quick_clean'] });
    await mountPanel();
    await press('Quick Clean');
    const OWN = 7;
    await emit('clean://progress', step(1, 2, 40_000_000, OWN));
    await emit('clean://progress', step(1, 1, 5, WINDOW_JOB));
    await emit('clean://done', done(0, 5, WINDOW_JOB));
    if (last === 'working') await emit('clean://working', report(2, 2, 1_000_000, 30, OWN));
    if (last === 'done') await emit('clean://done', done(40_000_000, 0, OWN));
    expect(screen.getByRole('button', { name: 'Quick Clean' })).toBeTruthy();
    expect(message()).toBe('');
    await release('quick_clean', OWN);
    await settle();
    if (shown === null) {
      expect(message()).toBe('Done: 40 MB freed · 0 B to Trash');
      expect(screen.getByRole('button', { name: 'Quick Clean' })).toBeTruthy();
    } else {
      expect(box()).toBe(shown);
      await emit('clean://done', done(40_000_000, 0, OWN));
      expect(message()).toBe('Done: 40 MB freed · 0 B to Trash');
    }
  });

  it('shows a refused quick clean as its sentence', async () => {
    await showState('panel', 'refused');
    expect(message()).toBe('A clean is already running.');
  });

  it.each([
    [734_003_200, 'Freed 734 MB of cache. macOS re-caches as you work, so the figure climbs back.'],
    [0, 'macOS chose to keep the cache. It decides what is still worth holding.'],
  ])('frees inactive memory (%i bytes) and refreshes 600 ms after the answer', async (bytes, text) => {
    vi.useFakeTimers();
    installFakeBridge({ hold: ['purge_memory'] });
    await mountPanel();
    await press('Free inactive memory');
    expect(message()).toBe('macOS will now ask for your password. This is normal.');
    await advance(1000);
    // A second press while the prompt is up asks nothing more.
    await press('Free inactive memory');
    expect(fake().count('purge_memory')).toBe(1);
    const before = fake().count('mem_stats');
    await release('purge_memory', bytes);
    await settle();
    expect(message()).toBe(text);
    await advance(AFTER_PURGE_MS - 1);
    expect(fake().count('mem_stats')).toBe(before);
    await advance(1);
    expect(fake().count('mem_stats')).toBe(before + 1);
  });

  it('a cancelled password prompt says so and refreshes nothing', async () => {
    vi.useFakeTimers();
    installFakeBridge({ rejects: { purge_memory: 'Cancelled. Nothing was changed.' } });
    await mountPanel();
    const before = fake().count('mem_stats');
    await press('Free inactive memory');
    expect(message()).toBe('Cancelled. Nothing was changed.');
    await advance(AFTER_PURGE_MS * 2);
    expect(fake().count('mem_stats')).toBe(before);
  });

  it('quits an app and refreshes 800 ms after the answer; a refusal refreshes nothing', async () => {
    vi.useFakeTimers();
    await mountPanel();
    const before = fake().count('mem_stats');
    await press('Quit Slack');
    const slack = listed(733, '/Applications/Slack.app/Contents/MacOS/Slack');
    expect(fake().lastArgs('quit_app')).toEqual({ pid: 733, startTime: slack.start_time, executable: slack.executable });
    await advance(AFTER_QUIT_MS - 1);
    expect(fake().count('mem_stats')).toBe(before);
    await advance(1);
    expect(fake().count('mem_stats')).toBe(before + 1);

    fake().reject('quit_app', 'Could not quit that app: no such process');
    await press('Quit Safari');
    await advance(AFTER_QUIT_MS * 2);
    expect(fake().count('mem_stats')).toBe(before + 1);
    expect(message()).toBe('');
  });

  it('offers Quit only for the apps the native side can ask to quit', async () => {
    const app = (pid, name, quittable) => ({
      ...listed(pid, `/Applications/${name}.app/Contents/MacOS/${name}`), name, mem_bytes: 1_000_000,
      bundle: `/Applications/${name}.app`, quittable,
    });
    installFakeBridge({
      answers: {
        mem_stats: () => ({ pressure: 'normal', mem_used_pct: 1, cpu_pct: 1, top_apps: [app(801, 'Mine', true), app(802, 'Theirs', false)] }),
      },
    });
    await mountPanel();
    expect(screen.getAllByTestId('panel-app').map((r) => r.textContent)).toEqual(['Mine1 MBQuit', 'Theirs1 MB']);
    expect(screen.queryByRole('button', { name: 'Quit Theirs' })).toBeNull();
  });

  it('is one main landmark headed "Quvel", so a screen reader finds its way in', async () => {
    await mountPanel();
    const main = screen.getByRole('main');
    expect(within(main).getByRole('heading', { level: 1 }).textContent).toBe('Quvel');
    expect(screen.getAllByRole('heading', { level: 1 })).toHaveLength(1);
    expect(within(main).getByRole('button', { name: 'Quick Clean' })).toBeTruthy();
  });

  it('opens the main window and Activity Monitor, and closes itself', async () => {
    await mountPanel();
    await press('Open');
    await press('Close');
    await press('Open Activity Monitor');
    expect(fake().commandsSent().filter((c) => !['mem_stats', 'disk_stats', 'app_icon'].includes(c))).toEqual([
      'show_main',
      'hide_panel',
      'open_activity_monitor',
    ]);
  });

  it.each(['?panel=0', '?panel'])('with %s shows no close button', async (search) => {
    await mountPanel(search);
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Open' })).toBeTruthy();
  });

  it('shows the first letter on the accent colour while an app has no icon', async () => {
    appIconCache.clear();
    installFakeBridge({ answers: { app_icon: '' } });
    await mountPanel();
    const slack = screen.getAllByTestId('panel-app')[1];
    const box = within(slack).getByTestId('app-icon-fallback');
    expect(box.textContent).toBe('S');
    expect(box.firstChild.style.background).toBe('var(--accent-fill)');
  });
});

describe("the menu-bar panel's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('panel', name));
});
