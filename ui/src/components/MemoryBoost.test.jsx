import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fake, settle } from '../testing/appHarness.jsx';
import { listed, systemHealth } from '../testing/fakeBridge.js';
import HealthStep from './HealthStep.jsx';
import MemoryBoost from './MemoryBoost.jsx';
import { PRESSURE_LEVELS, pressureLevel } from './pressure.js';

const CANCELLED = 'Cancelled. Nothing was changed.';
const message = () => screen.queryByTestId('boost-message')?.textContent ?? '';
const steps = () => screen.getAllByTestId('health-step');
const press = async (name) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
};

function health(overrides = {}) {
  return { ...systemHealth(), ...overrides };
}

describe('PRESSURE_LEVELS', () => {
  it('names the three levels, and counts anything else as normal', () => {
    expect(Object.values(PRESSURE_LEVELS).map((l) => [l.id, l.label, l.dot, l.text])).toEqual([
      ['normal', 'Normal', 'var(--green)', 'var(--green-text)'],
      ['elevated', 'Elevated', 'var(--amber)', 'var(--amber-text)'],
      ['high', 'High', 'var(--red)', 'var(--red-text)'],
    ]);
    for (const odd of [undefined, null, '', 'critical', 'toString', '__proto__']) expect(pressureLevel(odd)).toBe(PRESSURE_LEVELS.normal);
  });
});

describe('HealthStep', () => {
  it('shows its marker until done, then a check', () => {
    const { rerender } = render(<HealthStep marker="2" done={false} title="T" detail="D" action={<button type="button">Go</button>} />);
    const circle = () => steps()[0].firstChild;
    expect(circle().textContent).toBe('2');
    expect(circle().style.background).toBe('var(--track)');
    expect(screen.getByRole('button', { name: 'Go' })).toBeTruthy();
    rerender(<HealthStep marker="2" done title="T" detail="D" />);
    expect(circle().textContent).toBe('✓');
    expect(circle().style.background).toBe('var(--green-fill)');
  });
});

describe('MemoryBoost', () => {
  it('without figures measures, and has nothing to free', () => {
    render(<MemoryBoost health={null} onChanged={() => {}} />);
    expect(screen.getByText('Measuring memory…')).toBeTruthy();
    expect(screen.getByTestId('pressure-pill').textContent).toBe('Normal');
    const button = screen.getByRole('button', { name: 'Nothing cached' });
    expect(button.disabled).toBe(true);
    expect(button.style.background).toBe('var(--track)');
  });

  it('frees after the password prompt is answered, then offers to quit the heaviest app', async () => {
    vi.useFakeTimers();
    fake().hold('purge_memory');
    const onChanged = vi.fn();
    const leader = {
      ...listed(611, '/Applications/Safari.app/Contents/MacOS/Safari'),
      name: 'Safari', cpu_pct: 1, mem_bytes: 4_200_000_000, command: 'Safari', bundle: '/Applications/Safari.app', count: 1, members: [],
    };
    render(<MemoryBoost health={health({ pressure: 'elevated', mem_leader: leader })} onChanged={onChanged} />);
    expect(screen.getByText('10.7 GB of RAM in use · 3.1 GB inactive')).toBeTruthy();
    expect(screen.getByTestId('pressure-pill').style.color).toBe('var(--amber-text)');
    expect(steps()[0].textContent).toContain('macOS is holding 2.4 GB of file data so re-opening is instant.');

    fireEvent.click(screen.getByRole('button', { name: 'Free cached files' }));
    fireEvent.click(screen.getByRole('button', { name: /^Free/ }));
    await settle();
    expect(message()).toBe('macOS will ask for your password. This is expected.');
    expect(screen.getByRole('button', { name: 'Freeing…' }).disabled).toBe(true);
    expect(fake().pending('purge_memory')).toBe(1);

    await act(() => fake().release('purge_memory', 734_003_200));
    await settle();
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(message()).toBe('');
    expect(steps()[0].firstChild.textContent).toBe('✓');
    expect(steps()[0].textContent).toContain('Freed 734 MB so far.');
    expect(steps()[1].textContent).toContain(
      'Pressure is still elevated. Safari holds 4.2 GB of RAM across 1 process, far more than the cache, and it stays freed.',
    );

    await press('Free again');
    expect(steps()[0].textContent).toContain('Freed 1.5 GB so far.');
    expect(onChanged).toHaveBeenCalledTimes(2);

    await press('Quit Safari');
    expect(fake().lastArgs('quit_app')).toEqual({
      pid: 611, startTime: leader.start_time, executable: '/Applications/Safari.app/Contents/MacOS/Safari',
    });
    expect(message()).toBe('Asking Safari to quit. It will offer to save any open work.');
    await act(() => vi.advanceTimersByTime(899));
    expect(onChanged).toHaveBeenCalledTimes(2);
    await act(() => vi.advanceTimersByTime(1));
    expect(onChanged).toHaveBeenCalledTimes(3);
  });

  it('a cancelled prompt shows its sentence and leaves the step undone', async () => {
    fake().hold('purge_memory');
    const onChanged = vi.fn();
    render(<MemoryBoost health={health({ pressure: 'elevated' })} onChanged={onChanged} />);
    await press('Free cached files');
    await act(() => fake().rejectHeld('purge_memory', CANCELLED));
    await settle();
    expect(message()).toBe(CANCELLED);
    expect(steps()[0].firstChild.textContent).toBe('1');
    expect(steps()[0].textContent).toContain('macOS is holding 2.4 GB of file data');
    expect(steps()).toHaveLength(1);
    expect(screen.queryByText('Pressure is back to normal. Nothing further is worth doing.')).toBeNull();
    expect(onChanged).not.toHaveBeenCalled();
    // It can be tried again, and then it counts.
    await press('Free cached files');
    expect(steps()[0].firstChild.textContent).toBe('✓');
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it('offers no Quit for a leader the native side will not signal', async () => {
    const theirs = { ...systemHealth().mem_leader, quittable: false };
    render(<MemoryBoost health={health({ pressure: 'high', mem_leader: theirs })} onChanged={() => {}} />);
    await press('Free cached files');
    expect(steps()).toHaveLength(2);
    expect(steps()[1].textContent).toContain('Pressure is still high. Safari holds 1.5 GB of RAM');
    expect(screen.queryByRole('button', { name: 'Quit Safari' })).toBeNull();
  });

  it('says when macOS kept the cache, and counts the processes of a leader', async () => {
    fake().answer('purge_memory', 0);
    render(<MemoryBoost health={health({ pressure: 'high' })} onChanged={() => {}} />);
    await press('Free cached files');
    expect(message()).toBe('macOS chose to keep the cache. It decides what is still worth holding.');
    expect(steps()[1].textContent).toContain('Pressure is still high. Safari holds 1.5 GB of RAM across 6 processes,');
  });

  it('a refused quit keeps its message and refreshes nothing; a late answer after closing changes nothing', async () => {
    vi.useFakeTimers();
    fake().reject('quit_app', 'Quvel will not quit itself from here.');
    const onChanged = vi.fn();
    const { unmount } = render(<MemoryBoost health={health({ pressure: 'elevated' })} onChanged={onChanged} />);
    await press('Free cached files');
    await press('Quit Safari');
    await act(() => vi.advanceTimersByTime(2000));
    expect(message()).toBe('Asking Safari to quit. It will offer to save any open work.');
    expect(onChanged).toHaveBeenCalledTimes(1);

    fake().hold('purge_memory');
    await press('Free again');
    unmount();
    await act(() => fake().release('purge_memory', 5));
    await settle();
    expect(onChanged).toHaveBeenCalledTimes(1);
  });
});
