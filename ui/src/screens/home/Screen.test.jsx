import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { click, emit, fake, heading, mountApp, open, progress, runScan, settle } from '../../testing/appHarness.jsx';
import { HOME } from '../../testing/appHarness.jsx';
import { SOURCES, installFakeBridge, sampleDupReport, scanItem, sourceResult, systemHealth } from '../../testing/fakeBridge.js';
import { healthRows } from './model.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const TIDY = 'Nothing safe to clean right now. Your Mac is already tidy.';
const GREEN_WITH_TRASH = '9.2 GB';
const GREEN_WITHOUT_TRASH = '8.8 GB';
const BREAKDOWN = {
  photos: 61_000_000_000, documents: 48_000_000_000, caches_logs: 9_300_000_000, system_data: 72_000_000_000,
  // Measured earlier than the disk's own figure, so its free space differs: the screen shows one of them.
  apps_system: 182_450_795_648, free: 98_000_000_000, total: 494_384_795_648,
};

const statusLine = () => screen.getByTestId('status-line').textContent;
const pill = () => screen.getByTestId('scan-pill').textContent;
const cleanButton = () => within(screen.getByTestId('status-card')).getByRole('button', { name: /^Clean now/ });
const row = (key) => screen.getByTestId(`health-${key}`);
const value = (key) => within(row(key)).getByTestId('health-value');
const note = (key) => within(row(key)).getByTestId('health-note').textContent;
const legend = () => screen.getAllByTestId('legend-row').map((r) => r.textContent);
const tick = async (ms) => {
  await act(() => vi.advanceTimersByTime(ms));
  await settle();
};

// The window after a finished scan, on the overview.
async function overview(options) {
  if (options) installFakeBridge(options);
  await mountApp();
  await runScan();
  expect(heading()).toEqual(['Overview']);
}

describe('the overview’s status card', () => {
  it('reads "Scanning…" until the scan ends, then offers the one-click clean of the green kinds', async () => {
    await mountApp();
    await click('Cancel');
    expect(pill()).toBe('Scanning…');
    expect(statusLine()).toBe('\u00a0');
    expect(cleanButton().textContent).toBe('Clean now');
    expect(cleanButton().disabled).toBe(true);
    await runScan();
    expect(pill()).toBe('Scan complete · just now');
    expect(statusLine()).toMatch(/^Frees space on your disk: caches and logs/);
    expect(cleanButton().textContent).toBe(`Clean now · ${GREEN_WITH_TRASH} of disk`);
    await click('Review every item first →');
    expect(heading()).toEqual(['Review what gets removed']);
  });

  it('names Trash items as Trash items: deleted for good, not caches that rebuild', async () => {
    // After an uninstall the scan finds only what Quvel itself moved to the Trash.
    const trashOnly = SOURCES.map((src) =>
      sourceResult(
        src,
        src === 'trash'
          ? [
              scanItem(`${HOME}/.Trash/Notely.app`, 'trash', 130_000_000, 'green', 'Already in your Trash.'),
              scanItem(`${HOME}/.Trash/com.example.notely.plist`, 'trash', 4_000_000, 'green', 'Already in your Trash.'),
            ]
          : [],
      ),
    );
    await overview({ sources: trashOnly });
    expect(cleanButton().textContent).toBe('Clean now · 134 MB of disk');
    expect(statusLine()).toBe('Frees space on your disk by deleting 2 items already in the Trash (134 MB) permanently. They do not come back.');
  });

  it('names the Trash items beside the caches', async () => {
    await overview();
    expect(statusLine()).toMatch(
      /^Frees space on your disk: caches and logs your apps rebuild instantly, and \d+ items? already in the Trash \([\d.]+ [KMG]B\), deleted permanently\. Anything riskier moves to the Trash, /,
    );
    await open('Trash');
    await click('7 days', screen.getByTestId('auto-empty'));
    await open('Overview');
    expect(statusLine()).not.toMatch(/already in the Trash/);
  });

  it('calls the Mac tidy once a scan has finished with nothing to clean, and not while the next one runs', async () => {
    const amberOnly = SOURCES.map((src) =>
      sourceResult(src, src === 'downloads' ? [scanItem(`${HOME}/Downloads/old.zip`, 'downloads', 900_000_000, 'amber', 'Large archive.')] : []),
    );
    await overview({ sources: amberOnly });
    expect(statusLine()).toBe(TIDY);
    await click(/Rescan$/);
    await click('Cancel');
    expect(heading()).toEqual(['Overview']);
    expect(pill()).toBe('Scanning…');
    expect(statusLine()).toBe('\u00a0');
    await runScan();
    expect(statusLine()).toBe(TIDY);
  });

  it('claims neither an amount nor a tidy Mac until the settings say whether the Trash is in it', async () => {
    installFakeBridge({ hold: ['get_settings'] });
    await mountApp();
    await runScan();
    expect(pill()).toBe('Scan complete · just now');
    expect(statusLine()).not.toMatch(/tidy|Frees space/);
    expect(cleanButton().textContent).toBe('Clean now');
    expect(cleanButton().disabled).toBe(true);
    await act(() => fake().release('get_settings'));
    await settle();
    expect(statusLine()).toMatch(/^Frees space on your disk: caches and logs/);
    expect(cleanButton().textContent).toBe(`Clean now · ${GREEN_WITH_TRASH} of disk`);
  });

  it('with automatic emptying off, includes the Trash and asks first', async () => {
    await overview();
    await click(`Clean now · ${GREEN_WITH_TRASH} of disk`);
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(fake().count('start_clean')).toBe(0);
    await click('Empty Trash', screen.getByRole('dialog'));
    const sent = fake().lastArgs('start_clean');
    expect(sent.trashConfirmed).toBe(true);
    expect(sent.items.some((i) => i.category === 'trash')).toBe(true);
  });

  it.each([
    ['automatic emptying on', { settings: { auto_empty_days: 7 } }],
    ['the settings unread', { rejects: { get_settings: 'no' } }],
  ])('with %s, leaves the Trash out of the amount and the clean', async (_, options) => {
    await overview(options);
    await click(`Clean now · ${GREEN_WITHOUT_TRASH} of disk`);
    expect(screen.queryByRole('dialog')).toBeNull();
    const sent = fake().lastArgs('start_clean');
    expect(sent.trashConfirmed).toBe(false);
    expect(new Set(sent.items.map((i) => i.category))).toEqual(
      new Set(['caches', 'logs', 'installers', 'xcode', 'dev_caches', 'app_datacaches', 'sandbox_caches']),
    );
  });

  it('follows a delay chosen on the Trash screen at once, before the settings are read again', async () => {
    await overview();
    expect(cleanButton().textContent).toBe(`Clean now · ${GREEN_WITH_TRASH} of disk`);
    await open('Trash');
    await click('7 days', screen.getByTestId('auto-empty'));
    fake().hold('get_settings');
    await open('Overview');
    expect(fake().pending('get_settings')).toBe(1);
    expect(cleanButton().textContent).toBe(`Clean now · ${GREEN_WITHOUT_TRASH} of disk`);
  });

  it('after a clean offers to scan again and tells what was freed, for five minutes', async () => {
    vi.useFakeTimers();
    await overview({ settings: { auto_empty_days: 7 } });
    await click(`Clean now · ${GREEN_WITHOUT_TRASH} of disk`);
    act(() => fake().runClean(fake().lastArgs('start_clean').items));
    await settle();
    await click('Done');
    expect(heading()).toEqual(['Overview']);
    expect(statusLine()).toBe('You now have 121.6 GB free. Scan again whenever you want to see what has built up since.');
    expect(screen.queryByRole('button', { name: /^Clean now/ })).toBeNull();
    expect(screen.getByTestId('recent-clean').textContent).toBe(
      'Freed 8.8 GB just now. Caches rebuild as you use your apps, which is normal.',
    );
    await tick(299_000);
    expect(screen.getByTestId('recent-clean').textContent).toMatch(/^Freed 8.8 GB 5 minutes ago\./);
    await tick(1_000);
    expect(screen.queryByTestId('recent-clean')).toBeNull();
    await click('Scan again');
    expect(heading()).toEqual(['Scanning your Mac…']);
  });

  it("tells of the last clean that ended, this window's or the panel's quick clean, named by its job; one that removed nothing shows no notice", async () => {
    await overview({ settings: { auto_empty_days: 7 } });
    const PANEL_JOB = 99;
    const end = (freed, trashed, job = fake().lastJob) => act(() => fake().emit('clean://done', { freed_bytes: freed, trashed_bytes: trashed, skipped: [], job }));
    await click(`Clean now · ${GREEN_WITHOUT_TRASH} of disk`);
    end(0, 0);
    await settle();
    await click('Done');
    expect(screen.queryByTestId('recent-clean')).toBeNull();
    // The panel's quick clean ends while the overview is shown: what it freed is told here.
    act(() => fake().emit('clean://progress', progress({ path: `${HOME}/Library/Caches/com.x`, name: 'com.x', size: 480_000_000 }, 'freed', { freed: 480_000_000, done: 1, total: 1, job: PANEL_JOB })));
    end(480_000_000, 0, PANEL_JOB);
    await settle();
    expect(screen.getByTestId('recent-clean').textContent).toBe('Freed 480 MB just now. Caches rebuild as you use your apps, which is normal.');
    expect(screen.getByTestId('recent-clean').dataset.job).toBe(String(PANEL_JOB));

    await click('Scan again');
    await runScan();
    await click(`Clean now · ${GREEN_WITHOUT_TRASH} of disk`);
    const job = fake().lastJob;
    end(0, 2_200_000_000);
    await settle();
    await click('Done');
    const notice = screen.getByTestId('recent-clean');
    expect(notice.textContent).toBe('Moved 2.2 GB to the Trash just now. That space frees up when you empty it.');
    expect(notice.dataset.job).toBe(String(job));
    // The latest end is the one told.
    end(5_000_000, 0, PANEL_JOB + 1);
    await settle();
    expect(screen.getByTestId('recent-clean').textContent).toBe('Freed 5 MB just now. Caches rebuild as you use your apps, which is normal.');
    expect(screen.getByTestId('recent-clean').dataset.job).toBe(String(PANEL_JOB + 1));
  });

  it('a file the user deleted permanently is not told as a cache that rebuilds', async () => {
    await overview({ settings: { auto_empty_days: 7 } });
    act(() => fake().emit('dupes://done', sampleDupReport(HOME)));
    await open('Documents');
    fireEvent.click(screen.getAllByTestId('document-row')[0]);
    await click('Delete Permanently');
    await click('Delete Permanently', screen.getByRole('dialog'));
    const sent = fake().lastArgs('start_clean');
    act(() => fake().runClean(sent.items, sent.trashConfirmed));
    await settle();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('All done, 3.4 GB freed');
    expect(screen.getByText('Freed instantly').parentElement.textContent).toBe('Freed instantly3.4 GBdeleted permanently');
    await open('Overview');
    expect(screen.getByTestId('recent-clean').textContent).toBe('Deleted 3.4 GB permanently just now. It does not come back.');
  });
});

describe('the storage donut', () => {
  it('shows the disk figures until a breakdown arrives, asked for only once it is listened to', async () => {
    let listening = null;
    await mountApp();
    fake().answer('start_breakdown', (_, f) => {
      listening = f.listenerCount('storage://breakdown');
      return null;
    });
    await click('Cancel');
    expect(fake().count('start_breakdown')).toBe(1);
    expect(listening).toBe(1);
    expect(screen.getByTestId('donut-total').textContent).toBe('494.4 GB');
    expect(legend()).toEqual(['In use372.8 GB', 'Free121.6 GB']);

    await emit('storage://breakdown', { ...BREAKDOWN, photos: 0 });
    // One free-space figure on the screen: the disk's, as the health row and the status card give it.
    expect(legend()).toEqual([
      'macOS & apps182.5 GB', 'Documents & data48.0 GB', 'System Data72.0 GB', 'Caches & logs9.3 GB', 'Free121.6 GB',
    ]);
    expect(value('disk').textContent).toBe('121.6 GB');
    expect(document.body.textContent).not.toContain('98.0 GB');
    const arcs = [...document.querySelectorAll('[data-segment]')];
    const c = 2 * Math.PI * 60;
    const share = (b) => (b / BREAKDOWN.total) * c;
    expect(arcs[0].getAttribute('stroke-dasharray')).toBe(`${share(BREAKDOWN.apps_system)} ${c - share(BREAKDOWN.apps_system)}`);
    expect(Number(arcs[1].getAttribute('stroke-dashoffset'))).toBeCloseTo(-share(BREAKDOWN.apps_system));

    await emit('storage://breakdown', { ...BREAKDOWN, total: 0 });
    expect(legend()).toEqual(['In use372.8 GB', 'Free121.6 GB']);

    await open('Trash');
    expect(fake().listenerCount('storage://breakdown')).toBe(0);
    await open('Overview');
    expect(fake().count('start_breakdown')).toBe(2);
  });
});

describe('the health rows', () => {
  it('read each threshold as the polls answer', async () => {
    vi.useFakeTimers();
    let current = systemHealth();
    installFakeBridge({ answers: { system_health: () => current } });
    await mountApp();
    await click('Cancel');
    const cases = [
      [{ cpu_pct: 30 }, 'cpu', 'Light', 'var(--green-text)', 'Nothing is working the fans hard.'],
      [{ cpu_pct: 70 }, 'cpu', 'Moderate', 'var(--green-text)', 'Nothing is working the fans hard.'],
      [{ cpu_pct: 71 }, 'cpu', 'Busy', 'var(--amber-text)', 'Something is working the processor hard.'],
      [{ mem_used_pct: 80 }, 'mem', '80%', 'var(--green-text)', null],
      [{ mem_used_pct: 80.6 }, 'mem', '81%', 'var(--amber-text)', null],
      [{ pressure: 'elevated' }, 'pressure', 'Elevated', 'var(--amber-text)', 'Working harder than usual, but coping.'],
      [{ pressure: 'high' }, 'pressure', 'High', 'var(--red-text)', 'Under strain. Quitting a heavy app helps most.'],
      [{ pressure: 'odd' }, 'pressure', 'Normal', 'var(--green-text)', 'Plenty of headroom right now.'],
    ];
    for (const [h, key, text, color, sentence] of cases) {
      current = { ...systemHealth(), ...h };
      await tick(3000);
      expect([JSON.stringify(h), value(key).textContent, value(key).style.color]).toEqual([JSON.stringify(h), text, color]);
      if (sentence) expect(note(key)).toBe(sentence);
    }
  });

  it('before the first answer: dashes, never a reading of 0, "Idle", and the disk row from the store', async () => {
    installFakeBridge({ hold: ['system_health'], rejects: { disk_stats: 'no' } });
    await mountApp();
    await click('Cancel');
    const keys = ['pressure', 'cpu', 'mem', 'net', 'disk'];
    expect(keys.map((k) => value(k).textContent)).toEqual(['—', '—', '—', 'Idle', '0 B']);
    // A placeholder where each trend will be, and each line from the first figures on.
    const drawn = () =>
      keys.map((k) => ['sparkline', 'sparkline-placeholder'].find((id) => row(k).querySelector(`[data-testid="${id}"]`)));
    expect(drawn()).toEqual(Array(5).fill('sparkline-placeholder'));
    await act(() => fake().release('system_health'));
    await settle();
    expect(value('cpu').textContent).toBe('Light');
    expect(drawn()).toEqual(Array(5).fill('sparkline'));
    // No disk figures yet: a free share of 0 is low.
    expect(value('disk').style.color).toBe('var(--amber-text)');
    expect(note('disk')).toBe('Getting tight. Worth freeing some space.');
  });

  it('measures the throughput between polls: 2,000,000 B/s is quiet, more is heavy', async () => {
    vi.useFakeTimers();
    let total = 0;
    installFakeBridge({ answers: { system_health: () => ({ ...systemHealth(), net_rx_bytes: total, net_tx_bytes: 0 }) } });
    await mountApp();
    await click('Cancel');
    expect(value('net').textContent).toBe('0 B/s');
    total = 6_000_000;
    await tick(3000);
    expect(value('net').textContent).toBe('2.0 MB/s');
    expect(note('net')).toBe('No heavy background transfers.');
    total = 12_000_003;
    await tick(3000);
    expect(note('net')).toBe('Something is transferring a lot right now.');
    expect(value('net').style.color).toBe('var(--green-text)');
  });

  it('the disk row warns below 10 % free', () => {
    const rows = (free) => healthRows({ health: null, netRate: 0, disk: { total_bytes: 1000, free_bytes: free } })[4];
    expect(rows(95).color).toBe('var(--green)'); // rounds to 10 %
    expect(rows(94).color).toBe('var(--amber)');
  });

  it('polls every 3 s while shown, never while a poll is outstanding, and a failed poll keeps the figures', async () => {
    vi.useFakeTimers();
    await mountApp();
    await click('Cancel');
    expect(fake().count('system_health')).toBe(1);
    expect(value('cpu').textContent).toBe('Light');
    fake().hold('system_health');
    await tick(3000);
    expect(fake().count('system_health')).toBe(2);
    await tick(9000);
    expect(fake().count('system_health')).toBe(2);
    await act(() => fake().rejectHeld('system_health', 'no'));
    await settle();
    expect(value('cpu').textContent).toBe('Light');
    await tick(3000);
    expect(fake().count('system_health')).toBe(3);
    await open('Trash');
    await tick(30_000);
    expect(fake().count('system_health')).toBe(3);
  });
});

describe('the swap notice', () => {
  it.each([
    [2 ** 31, false],
    [2 ** 31 + 1, true],
  ])('with %i bytes of swap shown: %s', async (used, shown) => {
    installFakeBridge({ answers: { swap_info: { used_bytes: used, total_bytes: 2 ** 32 } } });
    await mountApp();
    await click('Cancel');
    expect(screen.queryByTestId('swap-banner') !== null).toBe(shown);
  });
});

describe('the memory boost', () => {
  it('opens under the health card, frees after the password prompt and refreshes the figures', async () => {
    // The figures are asked again by the boost alone: the 3 s poll waits for the test.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    installFakeBridge({ hold: ['purge_memory'] });
    await mountApp();
    await click('Cancel');
    const toggle = screen.getByRole('button', { name: 'Boost performance' });
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    expect(screen.queryByTestId('memory-boost')).toBeNull();
    fireEvent.click(toggle);
    await settle();
    expect(screen.getByRole('button', { name: 'Hide boost options' }).getAttribute('aria-expanded')).toBe('true');
    await click('Free cached files');
    expect(screen.getByText('macOS will ask for your password. This is expected.')).toBeTruthy();
    const polls = fake().count('system_health');
    await act(() => fake().release('purge_memory', 1_200_000_000));
    await settle();
    expect(fake().count('system_health')).toBe(polls + 1);
    expect(screen.getByText(/^Freed 1.2 GB so far\./)).toBeTruthy();
    await click('Hide boost options');
    expect(screen.queryByTestId('memory-boost')).toBeNull();
    await click('Boost performance');
    expect(screen.getByRole('button', { name: 'Free cached files' })).toBeTruthy();
  });

  it('a cancelled password prompt says nothing was changed, and the step stays to do', async () => {
    // The figures are asked again by the boost alone: the 3 s poll waits for the test.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    installFakeBridge({ rejects: { purge_memory: 'Cancelled. Nothing was changed.' } });
    await mountApp();
    await click('Cancel');
    await click('Boost performance');
    const polls = fake().count('system_health');
    await click('Free cached files');
    expect(screen.getByTestId('boost-message').textContent).toBe('Cancelled. Nothing was changed.');
    expect(screen.getByRole('button', { name: 'Free cached files' })).toBeTruthy();
    expect(screen.getAllByTestId('health-step')[0].firstChild.textContent).toBe('1');
    expect(screen.queryByText('Pressure is back to normal. Nothing further is worth doing.')).toBeNull();
    expect(fake().count('system_health')).toBe(polls);
  });
});

describe('about this Mac', () => {
  const values = () => screen.getAllByTestId('about-row').map((r) => r.textContent);

  it('lists the device figures, "—" for what is missing', async () => {
    installFakeBridge({ answers: { device_info: { model: 'MacBook Pro', macos: '14.5', app_version: '1.0.7', chip: '', memory: '16 GB', serial: 'C02' } } });
    await mountApp();
    await click('Cancel');
    expect(values()).toEqual(['macOS14.5', 'Chip—', 'Memory16 GB', 'ModelMacBook Pro', 'SerialC02']);
    expect(fake().count('device_info')).toBe(1);
  });

  it('a failed query leaves every value at "—"', async () => {
    installFakeBridge({ rejects: { device_info: 'no' } });
    await mountApp();
    await click('Cancel');
    expect(values()).toEqual(['macOS—', 'Chip—', 'Memory—', 'Model—', 'Serial—']);
  });
});

describe("the overview's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('home', name));
});
