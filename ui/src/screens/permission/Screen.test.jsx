import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { click, emit, fake, heading, mountApp, settle } from '../../testing/appHarness.jsx';
import { installFakeBridge } from '../../testing/fakeBridge.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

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

describe("the permission screen's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('permission', name));
});
