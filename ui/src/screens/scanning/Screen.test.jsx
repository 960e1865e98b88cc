import { screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { click, emit, fake, heading, mountApp, open, runScan } from '../../testing/appHarness.jsx';
import { SOURCES, installFakeBridge, scanItem, sourceResult } from '../../testing/fakeBridge.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const HOME = '/Users/ann';

describe('scanning and its end', () => {
  it('shows the disk chip, the current source and moves on to the overview', async () => {
    await mountApp();
    expect(heading()).toEqual(['Scanning your Mac…']);
    expect(screen.getByTestId('disk-chip').textContent).toBe('121.6 GBfree of 494.4 GB (25%)');
    const line = () => screen.getByTestId('scan-current').textContent;
    expect(line()).toBe('');
    await emit('scan://current', 'caches');
    expect(line()).toBe('~/Library/Caches …');
    await emit('scan://current', 'node_modules');
    expect(line()).toBe('node_modules');
    await emit('scan://current', 'constructor');
    expect(line()).toBe('constructor');
    const count = () => screen.getByTestId('scan-count').textContent;
    expect(count()).toBe('0 of 16 sources checked');
    await emit('scan://source', sourceResult('caches', []));
    await emit('scan://source', sourceResult('logs', []));
    expect(count()).toBe('2 of 16 sources checked');
    await runScan();
    expect(heading()).toEqual(['Overview']);
  });

  it('two scans at once: the scanning screen ends with the last', async () => {
    await mountApp();
    await open('Overview');
    await click('Rescan');
    expect(fake().count('start_scan')).toBe(2);
    await runScan({ results: only([scanItem(`${HOME}/.gradle`, 'orphans', 5, 'amber', 'Old')]) });
    expect(heading()).toEqual(['Scanning your Mac…']);
    await runScan({ results: only([scanItem(`${HOME}/.gradle`, 'orphans', 5, 'amber', 'Old')]) });
    expect(heading()).toEqual(['Overview']);
  });

  it('has no chip while the disk figures are unknown', async () => {
    installFakeBridge({ rejects: { disk_stats: 'no' } });
    await mountApp();
    expect(heading()).toEqual(['Scanning your Mac…']);
    expect(screen.queryByTestId('disk-chip')).toBeNull();
  });

  const only = (items) => SOURCES.map((s) => sourceResult(s, items.filter((i) => i.category === s)));

  it('a scan that found nothing outside red ends on the all-clean screen', async () => {
    await mountApp();
    await runScan({ results: only([scanItem(`${HOME}/Library/Mail`, 'protected', 5, 'red', 'Mail')]) });
    expect(heading()).toEqual(["You're all clean"]);
    expect(screen.getByText(/Nothing safe to clean right now/).textContent).toBe(
      'Nothing safe to clean right now. Your Mac is already tidy, and you have 121.6 GB free of 494.4 GB.',
    );
    await click('Scan again');
    expect(fake().count('start_scan')).toBe(2);
    expect(heading()).toEqual(['Scanning your Mac…']);
    await runScan({ results: only([]) });
    await click('Back to Overview');
    expect(heading()).toEqual(['Overview']);
  });

  it.each([
    [
      'without Full Disk Access',
      only([]).map((r) => (r.source === 'trash' ? sourceResult('trash', [], "Couldn't read ~/.Trash: macOS denied permission") : r)),
      false,
      'Nothing safe to clean in the places Quvel could look at. 1 place could not be looked at without Full Disk Access, so there may be more to free. You have 121.6 GB free of 494.4 GB.',
    ],
    [
      'with places refused',
      only([]).map((r) => (r.source === 'protected' ? sourceResult('protected', [], 'Needs Full Disk Access to measure') : r)),
      true,
      'Nothing safe to clean in the places Quvel could look at. 1 place could not be looked at, so there may be more to free. You have 121.6 GB free of 494.4 GB.',
    ],
    [
      'with sources that found nothing to look at',
      only([]).map((r) => (r.source === 'docker' ? sourceResult('docker', [], "Docker isn't installed on this Mac") : r)),
      true,
      'Nothing safe to clean right now. Your Mac is already tidy, and you have 121.6 GB free of 494.4 GB.',
    ],
  ])('after a scan %s the all-clean screen says what it could not see', async (_, results, fullDiskAccess, text) => {
    await mountApp();
    await runScan({ results, fullDiskAccess });
    expect(heading()).toEqual(["You're all clean"]);
    expect(screen.getByText(/^Nothing safe to clean/).textContent).toBe(text);
  });

  it('amber findings alone lead to the overview', async () => {
    await mountApp();
    await runScan({ results: only([scanItem(`${HOME}/.gradle`, 'orphans', 5, 'amber', 'Old')]) });
    expect(heading()).toEqual(['Overview']);
  });

  it('after Cancel the scan’s end leaves the overview in place', async () => {
    await mountApp();
    await click('Cancel');
    expect(heading()).toEqual(['Overview']);
    await runScan({ results: only([]) });
    expect(heading()).toEqual(['Overview']);
    expect(fake().count('start_scan')).toBe(1);
  });
});

describe("the scanning screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('scanning', name));
});
