import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fake, settle } from '../testing/appHarness.jsx';
import { downloadFraction } from './progress.js';
import { useUpdater } from './useUpdater.js';

let latest;
function Host() {
  latest = useUpdater();
  return <p data-testid="state">{JSON.stringify(latest.state)}</p>;
}
const state = () => JSON.parse(screen.getByTestId('state').textContent);
const progress = async (received, total) => {
  act(() => fake().emit('update://progress', { received, total }));
  await settle();
};

describe('downloadFraction', () => {
  it.each([
    [{ phase: 'idle' }, null],
    [{ phase: 'downloading', received: 10, total: 0 }, null],
    [{ phase: 'downloading', received: 25, total: 100 }, 0.25],
    [{ phase: 'downloading', received: 150, total: 100 }, 1],
    [{ phase: 'ready', version: '1.0.8' }, null],
  ])('%j gives %s', (s, fraction) => expect(downloadFraction(s)).toBe(fraction));
});

describe('useUpdater', () => {
  it('listens before it installs, follows the progress and ends ready with the new version', async () => {
    fake().hold('listen');
    fake().hold('install_update');
    render(<Host />);
    expect(state()).toEqual({ phase: 'idle' });
    act(() => {
      latest.install();
    });
    await settle();
    expect(state()).toEqual({ phase: 'downloading', received: 0, total: 0 });
    // No install until the subscription is in place, so no early event is lost.
    expect(fake().count('install_update')).toBe(0);
    await act(() => fake().release('listen'));
    await settle();
    expect(fake().count('install_update')).toBe(1);
    await progress(40, 160);
    expect(state()).toEqual({ phase: 'downloading', received: 40, total: 160 });
    act(() => {
      latest.install();
    });
    await settle();
    expect(fake().count('install_update')).toBe(1);
    await act(() => fake().release('install_update', '1.0.8'));
    await settle();
    expect(state()).toEqual({ phase: 'ready', version: '1.0.8' });
    expect(fake().listenerCount('update://progress')).toBe(0);
  });

  it('ends in error with the sentence; progress after the answer moves nothing back', async () => {
    fake().hold('install_update');
    render(<Host />);
    act(() => {
      latest.install();
    });
    await settle();
    await act(() => fake().rejectHeld('install_update', 'A download is already running.'));
    await settle();
    expect(state()).toEqual({ phase: 'error', message: 'A download is already running.' });
    await progress(5, 10);
    expect(state()).toEqual({ phase: 'error', message: 'A download is already running.' });
  });

  it('stops listening when its owner goes away mid-download', async () => {
    fake().hold('install_update');
    const { unmount } = render(<Host />);
    act(() => {
      latest.install();
    });
    await settle();
    expect(fake().listenerCount('update://progress')).toBe(1);
    unmount();
    await settle();
    expect(fake().listenerCount('update://progress')).toBe(0);
    await act(() => fake().release('install_update', '1.0.8'));
    await settle();
  });
});
