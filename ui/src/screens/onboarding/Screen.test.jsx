import { act, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { readPref } from '../../prefs.js';
import { click, fake, heading, mountApp, settle } from '../../testing/appHarness.jsx';
import { installFakeBridge } from '../../testing/fakeBridge.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

describe('onboarding', () => {
  it('walks from the welcome page to the access page and back', async () => {
    await showState('onboarding', 'full');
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

describe("the onboarding's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('onboarding', name));
});
