import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { readPref } from '../prefs.js';
import { click, emit, fake, heading, mountApp, open, runScan, settle } from '../testing/appHarness.jsx';
import { SOURCES, installFakeBridge, scanItem, sourceResult } from '../testing/fakeBridge.js';

const HOME = '/Users/ann';

describe('onboarding', () => {
  it('walks from the welcome page to the access page and back', async () => {
    await mountApp({ onboarded: false });
    expect(heading()).toEqual(['Welcome to Quvel']);
    const marks = document.querySelectorAll('img.vl-brand');
    expect([...marks].map((m) => m.className)).toEqual(['vl-brand vl-brand-light', 'vl-brand vl-brand-dark']);
    expect(marks[0].style.width).toBe('72px');
    await click('Get started');
    expect(heading()).toEqual(['Give Quvel Full Disk Access']);
    expect(screen.getByText(/the mysterious/).textContent).toBe(
      'macOS keeps caches, other-volume data and the mysterious "System Data" behind a permission wall. Without it, Quvel can only see a fraction of what\'s safe to free. It\'s a one-time switch you can revoke anytime.',
    );
    // Both cards stand on a background of their own.
    const cards = [screen.getByText('Without access'), screen.getByText('With access')].map((l) => l.parentElement);
    expect(cards.map((c) => c.style.background)).toEqual(['var(--bg-card)', 'linear-gradient(135deg, var(--green-soft), transparent)']);
    await click('Back');
    expect(heading()).toEqual(['Welcome to Quvel']);
    expect(fake().count('has_full_disk_access')).toBe(0);
    expect(fake().count('start_scan')).toBe(0);
  });

  it('"Grant Access & scan" with access scans without opening System Settings', async () => {
    await mountApp({ onboarded: false });
    await click('Get started');
    await click('Grant Access & scan');
    expect(fake().count('open_fda_settings')).toBe(0);
    expect(fake().count('start_scan')).toBe(1);
    expect(readPref('onboarded')).toBe('1');
    expect(heading()).toEqual(['Scanning your Mac…']);
  });

  it('without access it opens System Settings and shows the permission screen', async () => {
    installFakeBridge({ fullDiskAccess: false });
    await mountApp({ onboarded: false });
    await click('Get started');
    await click('Grant Access & scan');
    expect(fake().count('open_fda_settings')).toBe(1);
    expect(fake().count('start_scan')).toBe(0);
    expect(readPref('onboarded')).toBe('1');
    expect(heading()).toEqual(['Full Disk Access is off']);
    expect(screen.getByTestId('hidden-kinds').textContent).toBe(
      'System Data & snapshotshiddenOther-user & other-volume cacheshiddeniOS device backupshidden',
    );
  });

  it('a rejected question does nothing, and a second press waits for the first', async () => {
    installFakeBridge({ hold: ['has_full_disk_access'] });
    await mountApp({ onboarded: false });
    await click('Get started');
    await click('Grant Access & scan');
    await click('Grant Access & scan');
    expect(fake().pending('has_full_disk_access')).toBe(1);
    await act(() => fake().rejectHeld('has_full_disk_access', 'gone'));
    await settle();
    expect(readPref('onboarded')).toBeNull();
    expect(heading()).toEqual(['Give Quvel Full Disk Access']);
    expect(fake().count('open_fda_settings')).toBe(0);
  });
});

describe('the permission screen', () => {
  const timers = () => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  const advance = async (ms) => {
    await act(() => vi.advanceTimersByTimeAsync(ms));
    await settle();
  };

  it('scans exactly once when access is switched on, within one watch interval', async () => {
    timers();
    installFakeBridge({ fullDiskAccess: false });
    await mountApp();
    expect(heading()).toEqual(['Full Disk Access is off']);
    const asked = fake().count('has_full_disk_access');
    await advance(1999);
    expect(fake().count('has_full_disk_access')).toBe(asked);
    await advance(1);
    expect(fake().count('has_full_disk_access')).toBe(asked + 1);
    fake().fullDiskAccess = true;
    await advance(2000);
    expect(heading()).toEqual(['Scanning your Mac…']);
    await advance(20000);
    expect(fake().count('start_scan')).toBe(1);
  });

  it('asks nothing new while a question is unanswered, and starts one scan', async () => {
    timers();
    installFakeBridge({ fullDiskAccess: false });
    await mountApp();
    fake().hold('has_full_disk_access');
    await advance(8000);
    expect(fake().pending('has_full_disk_access')).toBe(1);
    fake().fullDiskAccess = true;
    await act(() => fake().release('has_full_disk_access'));
    await advance(4000);
    expect(fake().count('start_scan')).toBe(1);
    expect(heading()).toEqual(['Scanning your Mac…']);
  });

  it('a rejected or false answer changes nothing', async () => {
    timers();
    installFakeBridge({ fullDiskAccess: false });
    await mountApp();
    fake().reject('has_full_disk_access', 'gone');
    await advance(6000);
    expect(heading()).toEqual(['Full Disk Access is off']);
    expect(fake().count('start_scan')).toBe(0);
  });

  it('shows the help box after 12 seconds, and hides it again on the next visit', async () => {
    timers();
    installFakeBridge({ fullDiskAccess: false });
    await mountApp();
    await advance(6000);
    // Changes of state meanwhile start neither timer over.
    await emit('dupes://done', { groups: [], large: [], wasted_total: 0 });
    await advance(5999);
    expect(screen.queryByRole('note')).toBeNull();
    await advance(1);
    const note = screen.getByRole('note');
    expect(note.textContent).toContain('Already switched it on and still seeing this?');
    expect(note.textContent).toContain('remove it with the \u2212 button, add this copy again with +');

    await click('Continue with limited scan');
    expect(fake().count('start_scan')).toBe(1);
    expect(heading()).toEqual(['Scanning your Mac…']);
    await click('Cancel');
    await click('Rescan');
    expect(heading()).toEqual(['Full Disk Access is off']);
    expect(screen.queryByRole('note')).toBeNull();
    await advance(30000);
    expect(fake().count('start_scan')).toBe(1);
  });

  it('"Open System Settings" opens the pane; a second "Continue" starts nothing more', async () => {
    installFakeBridge({ fullDiskAccess: false, rejects: { open_fda_settings: 'no' } });
    await mountApp();
    await click('Open System Settings');
    expect(fake().count('open_fda_settings')).toBe(1);
    const button = screen.getByRole('button', { name: 'Continue with limited scan' });
    fireEvent.click(button);
    fireEvent.click(button);
    await settle();
    expect(fake().count('start_scan')).toBe(1);
  });
});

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
