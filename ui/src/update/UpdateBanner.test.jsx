import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fake, settle } from '../testing/appHarness.jsx';
import UpdateBanner from './UpdateBanner.jsx';

const NEWER = { current: '1.0.7', latest: '1.0.8', newer: true, url: 'https://quvel.example.com/download', notes: '', can_install: true };
const text = () => screen.queryByTestId('update-text')?.textContent ?? null;
const checks = () => fake().count('check_update');
const tick = async (ms) => {
  await act(() => vi.advanceTimersByTime(ms));
  await settle();
};
const focus = async () => {
  act(() => {
    window.dispatchEvent(new Event('focus'));
  });
  await settle();
};
const press = async (name) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
};

async function banner(info = NEWER, enabled = true) {
  fake().answer('check_update', info);
  const view = render(<UpdateBanner enabled={enabled} />);
  await settle();
  return view;
}

beforeEach(() => {
  vi.useFakeTimers();
});

describe('the update banner’s checks', () => {
  it('never checks while automatic checks are off', async () => {
    await banner(NEWER, false);
    await focus();
    await tick(7 * 3_600_000);
    expect(checks()).toBe(0);
    expect(text()).toBeNull();
  });

  it('checks at once, not again on focus within 5 minutes, then on focus and every 6 hours', async () => {
    await banner();
    expect(checks()).toBe(1);
    expect(text()).toBe('Quvel 1.0.8 is available. You have 1.0.7.');
    await tick(299_999);
    await focus();
    expect(checks()).toBe(1);
    await tick(1);
    await focus();
    expect(checks()).toBe(2);
    await tick(21_600_000);
    expect(checks()).toBe(3);
  });

  it('a check finding nothing newer hides it; a failed check leaves it', async () => {
    await banner();
    fake().reject('check_update', 'Could not reach quvel.example.com. Check your connection.');
    await tick(21_600_000);
    expect(checks()).toBe(2);
    expect(text()).toBe('Quvel 1.0.8 is available. You have 1.0.7.');
    fake().answer('check_update', { ...NEWER, latest: '1.0.7', newer: false });
    await tick(21_600_000);
    expect(text()).toBeNull();
  });

  it('an answer that arrives after automatic checks were switched off is dropped', async () => {
    fake().hold('check_update');
    const { rerender } = await banner();
    rerender(<UpdateBanner enabled={false} />);
    await act(() => fake().release('check_update', NEWER));
    await settle();
    expect(text()).toBeNull();
  });

  it('a dismissed version stays hidden until a different newer one is found', async () => {
    await banner();
    await press('Dismiss');
    expect(text()).toBeNull();
    await tick(21_600_000);
    expect(checks()).toBe(2);
    expect(text()).toBeNull();
    fake().answer('check_update', { ...NEWER, latest: '1.1.0' });
    await tick(21_600_000);
    expect(text()).toBe('Quvel 1.1.0 is available. You have 1.0.7.');
  });
});

describe('the update banner’s install', () => {
  it('follows the download, half a bar while the size is unknown, and ends with the way to quit', async () => {
    fake().hold('install_update');
    await banner();
    await press('Install');
    expect(text()).toBe('Downloading Quvel 1.0.8…');
    expect(screen.queryByRole('button', { name: 'Dismiss' })).toBeNull();
    expect(screen.getByTestId('download-fill').style.width).toBe('50%');
    expect(screen.queryByTestId('download-pct')).toBeNull();
    act(() => fake().emit('update://progress', { received: 50_000_000, total: 200_000_000 }));
    await settle();
    expect(screen.getByTestId('download-fill').style.width).toBe('25%');
    expect(screen.getByTestId('download-pct').textContent).toBe('25%');
    // No checks while an install from here runs, nor after it.
    await tick(21_600_000);
    expect(checks()).toBe(1);
    await act(() => fake().release('install_update', '1.0.8'));
    await settle();
    expect(text()).toBe('Quvel 1.0.8 is ready. Quit Quvel, then drag it onto Applications.');
    await press('Quit Quvel');
    expect(fake().count('quit_for_update')).toBe(1);
    await focus();
    await tick(21_600_000);
    expect(checks()).toBe(1);
  });

  it('a failed install shows its sentence and offers the download page', async () => {
    fake().reject('install_update', 'The download was incomplete. Try again.');
    await banner();
    await press('Install');
    expect(text()).toBe('The download was incomplete. Try again.');
    expect(screen.getByTestId('update-text').style.color).toBe('var(--amber-text)');
    await press('Open quvel.example.com');
    expect(fake().invocations('open_page').map((m) => m.args)).toEqual([{ name: 'download' }]);
  });

  it('without a published digest offers only the download page, and never shows the manifest’s notes or address', async () => {
    await banner({
      ...NEWER,
      can_install: false,
      url: 'https://quvel.example.com/elsewhere',
      notes: '<img src=x onerror="window.__ran=1">Read https://phish.example/',
    });
    expect(screen.queryByRole('button', { name: 'Install' })).toBeNull();
    await press('Get it');
    expect(fake().invocations('open_page').map((m) => m.args)).toEqual([{ name: 'download' }]);
    expect(document.body.textContent).not.toContain('phish');
    expect(document.body.textContent).not.toContain('elsewhere');
    expect(document.querySelector('img')).toBeNull();
  });
});
