import { act, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { HOME, HOSTILE_NAMES, click, fake, heading, mountApp, open, runScan, settle } from '../../testing/appHarness.jsx';
import { installFakeBridge, sampleSourceResults, scanItem } from '../../testing/fakeBridge.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const figures = () => screen.getAllByTestId('figure-value').map((f) => f.textContent);
const rowNames = () => screen.getAllByTestId('system-row').map((r) => r.firstChild.nextSibling.firstChild.textContent);
const sizes = () => screen.getAllByTestId('row-size').map((r) => r.textContent);
const note = () => screen.queryByTestId('nothing-there')?.textContent ?? null;
const segments = () => screen.queryAllByTestId('bar-segment');
const freeButton = () => screen.getByRole('button', { name: /^Free .* safely$/ });

async function systemScreen() {
  await mountApp();
  await click('Cancel');
  fake().clearCalls();
  await open('System Data');
  expect(heading()).toEqual(['System Data, decoded']);
}

describe('the System Data screen', () => {
  it('before any scan lists only the data it keeps, and names the rest as checked', async () => {
    await systemScreen();
    expect(rowNames()).toEqual(['Real data, keep']);
    expect(sizes()).toEqual(['—']);
    expect(note()).toBe(
      'Checked, nothing there APFS snapshots · Old iOS backups · Unused AI models · System caches · Dev junk: Quvel looked and found none on this Mac. That is a good result, not a missing feature.',
    );
    expect(screen.queryByTestId('stacked-bar')).toBeNull();
    expect(figures()).toEqual(['0 B', '0 B', '0 B', '0 B']);
    expect(freeButton().textContent).toBe('Free 0 B safely');
    expect(freeButton().disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Review Real data, keep' }).disabled).toBe(true);
  });

  it('regroups the scan into figures, a stacked bar and rows; "Safe to free" is what its button cleans', async () => {
    await systemScreen();
    await runScan();
    // Safe: the selected green items the button sends (8.24 GB); the amber node_modules
    // folder in the green "Dev junk" row is the user's to decide.
    expect(figures()).toEqual(['38.4 GB', '8.2 GB', '26.1 GB', '4.1 GB']);
    expect(rowNames()).toEqual(['Old iOS backups', 'Unused AI models', 'System caches', 'Dev junk', 'Real data, keep']);
    // Dev junk counts the amber node_modules folders too: 4.1 + 1.53 + 0.48 GB; System caches
    // counts every kind its Clean takes, the apps' own caches among them.
    expect(sizes()).toEqual(['18.2 GB', '7.4 GB', '2.6 GB', '6.1 GB', '4.1 GB']);
    expect(note()).toMatch(/^Checked, nothing there APFS snapshots: Quvel looked/);
    const bar = segments();
    expect(bar.map((s) => s.title)).toEqual(rowNames());
    // Labels sit on each fill's shade that carries white text.
    expect(bar.map((s) => s.style.background)).toEqual(['var(--amber-fill)', 'var(--amber-fill)', 'var(--green-fill)', 'var(--green-fill)', 'rgb(94, 92, 230)']);
    expect(parseFloat(bar[0].style.flexBasis)).toBeCloseTo((18.2 / 38.4189) * 100, 3);
    expect(bar[0].textContent).toBe('18.2 GBOld iOS backups');

    await click('Free 8.2 GB safely');
    expect(screen.queryByRole('dialog')).toBeNull();
    const sent = fake().lastArgs('start_clean');
    expect(sent.trashConfirmed).toBe(false);
    expect(new Set(sent.items.map((i) => i.category))).toEqual(
      new Set(['caches', 'app_datacaches', 'sandbox_caches', 'logs', 'xcode', 'dev_caches']),
    );
    expect(sent.items.reduce((n, i) => n + i.size, 0)).toBe(8_238_900_000);
    act(() => fake().runClean(sent.items));
    await settle();
    await click('Done');
    expect(heading()).toEqual(['System Data, decoded']);
    // What the clean removed leaves the rows; the amber folders stay, and nothing is left that the button would take.
    expect(rowNames()).toEqual(['Old iOS backups', 'Unused AI models', 'Dev junk', 'Real data, keep']);
    expect(sizes()[2]).toBe('480 MB');
    expect(figures()[1]).toBe('0 B');
    expect(freeButton().disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Clean Dev junk' }).disabled).toBe(true);
    expect(note()).toMatch(/^Checked, nothing there APFS snapshots · System caches: /);
  });

  it('a source that could not look is named with its reason, never as checked', async () => {
    const noTmutil = "Couldn't run Time Machine's tmutil, so local snapshots can't be listed";
    const results = sampleSourceResults(HOME).map((r) => (r.source === 'snapshots' ? { ...r, skipped: noTmutil } : r));
    await systemScreen();
    await runScan({ results });
    expect(note()).toBeNull();
    expect(screen.getAllByTestId('could-not-row').map((r) => r.textContent)).toEqual([
      `APFS snapshots: ${noTmutil}`,
      // A row that found things but has a source that could not look says so too.
      "Dev junk: Docker isn't running, so its build cache can't be measured.",
    ]);
    expect(screen.getByTestId('could-not-check').textContent).toMatch(/^Couldn't check/);
    expect(rowNames()).not.toContain('APFS snapshots');
  });

  it('counts a folder inside another kind’s folder once, and draws a row in the tier of what it holds', async () => {
    // ~/.cache/torch (a developer cache, amber since it holds a model folder) and the model
    // folder inside it, listed by the AI-model source: 374 MB on disk in all.
    const torch = scanItem(`${HOME}/.cache/torch`, 'dev_caches', 300_000_000, 'amber', 'Re-downloads packages on demand.');
    const hub = scanItem(`${HOME}/.cache/torch/hub`, 'ai_models', 226_000_000, 'amber', 'PyTorch hub cache.');
    const studio = scanItem(`${HOME}/.cache/lm-studio`, 'dev_caches', 74_000_000, 'amber', 'Re-downloads packages on demand.');
    const studioModels = scanItem(`${HOME}/.cache/lm-studio/models`, 'ai_models', 73_000_000, 'amber', 'LM Studio models.');
    const only = { dev_caches: [torch, studio], ai_models: [hub, studioModels] };
    const results = sampleSourceResults(HOME).map((r) => ({ ...r, items: only[r.source] ?? [] }));
    await systemScreen();
    await runScan({ results });
    expect(rowNames()).toEqual(['Unused AI models', 'Dev junk', 'Real data, keep']);
    expect(sizes()).toEqual(['299 MB', '75 MB', '—']);
    expect(figures()[0]).toBe('374 MB');
    // All of Dev junk is amber and unticked: its segment, dot and box are amber.
    expect(segments().map((s) => s.style.background)).toEqual(['var(--amber-fill)', 'var(--amber-fill)']);
    const dev = screen.getAllByTestId('system-row')[1];
    expect(dev.firstChild.style.background).toBe('var(--amber)');
  });

  it('a row’s Clean cleans the same three kinds', async () => {
    await systemScreen();
    await runScan();
    await click('Clean System caches');
    expect(new Set(fake().lastArgs('start_clean').items.map((i) => i.category))).toEqual(
      new Set(['caches', 'app_datacaches', 'sandbox_caches', 'logs', 'xcode', 'dev_caches']),
    );
  });

  it('snapshots without a known size are counted, and each Review opens its place', async () => {
    const snaps = Array.from({ length: 12 }, (_, i) => scanItem(`snapshot://com.apple.TimeMachine.${i}.local`, 'snapshots', 0, 'amber', 'Local snapshot.'));
    const results = sampleSourceResults(HOME).map((r) => (r.source === 'snapshots' ? { ...r, items: snaps } : r));
    await systemScreen();
    await runScan({ results });
    expect(rowNames()[0]).toBe('APFS snapshots');
    expect(sizes()[0]).toBe('12 found');
    expect(segments()[0].title).toBe('Old iOS backups');
    for (const name of ['APFS snapshots', 'Old iOS backups']) {
      await click(`Review ${name}`);
      expect(heading()).toEqual(['Review what gets removed']);
      await open('System Data');
    }
    await click('Review Unused AI models');
    expect(heading()).toEqual(['Unused AI models']);
    await open('System Data');
    await click('Review Real data, keep');
    expect(heading()).toEqual(['Review what gets removed']);
    await open('System Data');
    await click('Review the rest →');
    expect(heading()).toEqual(['Review what gets removed']);
  });

  it('a bar segment too narrow for its labels shows none of them, never a cut "1…"', async () => {
    // No layout here: each label is as wide as its segment lets it be, its text 7 px a letter.
    const width = (el) => (el.closest('[data-testid="bar-segment"]')?.title === 'Real data, keep' ? 18 : 400);
    const spies = [
      ['clientWidth', function clientWidth() { return width(this); }],
      ['scrollWidth', function scrollWidth() { return this.textContent.length * 7; }],
    ].map(([name, get]) => {
      const before = Object.getOwnPropertyDescriptor(HTMLElement.prototype, name);
      Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get });
      return () => (before ? Object.defineProperty(HTMLElement.prototype, name, before) : delete HTMLElement.prototype[name]);
    });
    try {
      await systemScreen();
      await runScan();
      const shown = (segment) => [...segment.children].map((label) => label.style.visibility);
      const bar = segments();
      expect(shown(bar[0])).toEqual(['visible', 'visible']);
      expect(shown(bar.at(-1))).toEqual(['hidden', 'hidden']);
      // The segment still says what it is.
      expect(bar.at(-1).title).toBe('Real data, keep');
    } finally {
      for (const restore of spies) restore();
    }
  });

  it('names macOS and the Mac, shows large swap, and explains itself on request', async () => {
    installFakeBridge({ answers: { swap_info: { used_bytes: 3_500_000_000, total_bytes: 4_294_967_296 } } });
    await systemScreen();
    expect(screen.getByTestId('device-line').textContent).toBe('macOS 14.5 · MacBook Pro');
    expect(screen.getByTestId('swap-banner').textContent).toMatch(/^Restart to free 3.5 GB\./);
    expect(fake().count('device_info')).toBe(1);
    expect(fake().count('swap_info')).toBe(1);
    await click('?');
    expect(screen.getByRole('dialog', { name: 'What is this?' }).textContent).toMatch(/^macOS hides a lot of storage under "System Data\."/);
    await click('Got it');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    [{ macos: '12.7', model: '' }, 'macOS 12.7'],
    [{ macos: '', model: 'Mac mini' }, 'Mac mini'],
    [{ macos: '', model: '' }, ''],
  ])('a device answer of %j reads "%s", no separator beside nothing', async (fields, line) => {
    installFakeBridge({ answers: { device_info: { model: 'x', macos: 'y', app_version: '1.0.7', chip: '', memory: '', serial: '', ...fields } } });
    await systemScreen();
    expect(screen.getByTestId('device-line').textContent).toBe(line);
  });

  it('failed device and swap queries leave the line empty and the notice out', async () => {
    installFakeBridge({ rejects: { device_info: 'no', swap_info: 'no' } });
    await systemScreen();
    expect(screen.getByTestId('device-line').textContent).toBe('');
    expect(screen.queryByTestId('swap-banner')).toBeNull();
  });
});

describe('what macOS itself is storing', () => {
  const asset = (id, name, bytes) => ({ id, name, bytes, action: `${name} shrinks when you ask.` });

  it('lists the large assets first, sums them all, and shows the smaller ones on request', async () => {
    installFakeBridge({
      answers: {
        system_assets: [
          asset('com_apple_MobileAsset_UAF_FM_GenerativeModels', 'Apple Intelligence models', 5_000_000_000),
          asset('com_apple_MobileAsset_Font7', HOSTILE_NAMES[0], 300_000_000),
          asset('com_apple_MobileAsset_LinguisticData', 'Language & dictation data', 40_000_000),
        ],
      },
    });
    await systemScreen();
    const card = screen.getByTestId('assets-card');
    expect(within(card).getByTestId('assets-total').textContent).toBe('5.3 GB');
    expect(within(card).getAllByTestId('asset-row').map((r) => r.textContent)).toEqual([
      'Apple Intelligence models5.0 GBApple Intelligence models shrinks when you ask.',
      `${HOSTILE_NAMES[0]}300 MB${HOSTILE_NAMES[0]} shrinks when you ask.`,
    ]);
    expect(document.querySelector('img[src="x"]')).toBeNull();
    await click('Show 1 smaller item');
    expect(within(card).getAllByTestId('asset-row')).toHaveLength(3);
    expect(within(card).queryByRole('button', { name: /^Show / })).toBeNull();
    expect(fake().count('system_assets')).toBe(1);
  });

  it('names several hidden ones in the plural', async () => {
    installFakeBridge({ answers: { system_assets: [asset('a', 'A', 10), asset('b', 'B', 20)] } });
    await systemScreen();
    expect(screen.queryAllByTestId('asset-row')).toHaveLength(0);
    expect(screen.getByRole('button', { name: 'Show 2 smaller items' })).toBeTruthy();
  });

  it.each([
    ['an empty list', { answers: { system_assets: [] } }],
    ['a failure', { rejects: { system_assets: 'no' } }],
  ])('is left out after %s', async (_, options) => {
    installFakeBridge(options);
    await systemScreen();
    expect(screen.queryByTestId('assets-card')).toBeNull();
  });
});

describe("the System Data screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('system', name));
});
