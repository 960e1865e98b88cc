import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { appIconCache } from '../../components/useAppIcon.js';
import { click, emit, fake, heading, mountApp, open, settle } from '../../testing/appHarness.jsx';
import { installFakeBridge, systemHealth } from '../../testing/fakeBridge.js';
import { POLL_MS, QUIT_REFRESH_MS, smoothCpu } from './model.js';
import { showState } from '../../testing/appHarness.jsx';
import { states } from './states.js';

const proc = (pid, name, cpu, extra = {}) => ({
  pid, name, cpu_pct: cpu, mem_bytes: 100_000_000, command: name, bundle: '', count: 1,
  start_time: 1_734_000_000_000 + pid, executable: `/usr/bin/${name}`, quittable: true, members: [], ...extra,
});
const healthWith = (processes, extra = {}) => ({ ...systemHealth(), processes, ...extra });

const card = (label) => screen.getByRole('region', { name: label });
const cardText = (label) => {
  const c = card(label);
  return [
    within(c).getByTestId('metric-value').textContent,
    within(c).getByTestId('metric-foot').textContent,
    within(c).queryByTestId('metric-badge')?.textContent ?? null,
  ];
};
const rows = () =>
  screen.queryAllByTestId('process-row').map((r) => [
    r.firstChild.nextSibling.textContent,
    within(r).getByTestId('cpu-figure').textContent,
  ]);
const advance = async (ms) => {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
  await settle();
};

// Answers system_health from a list, one per call, the last one again after.
function healthSequence(list) {
  const queue = [...list];
  installFakeBridge({ answers: { system_health: () => (queue.length > 1 ? queue.shift() : queue[0]) } });
}

async function openMonitor() {
  await mountApp();
  await open('Monitor System Health');
  expect(heading()).toEqual(['Monitor system health']);
}

describe('the health monitor', () => {
  it('reads placeholders before the first answer and shows no process table', async () => {
    await showState('menubar', 'measuring');
    expect(heading()).toEqual(['Monitor system health']);
    expect(cardText('CPU')).toEqual(['0%', 'Measuring…', null]);
    expect(cardText('Memory')).toEqual(['0%', 'Measuring…', 'Pressure Normal']);
    expect(cardText('Disk')).toEqual(['…free', 'Measuring…', null]);
    expect(cardText('Network')).toEqual(['0 B/s', 'No heavy transfers right now', null]);
    expect(cardText('Battery')).toEqual(['—', 'No battery. This Mac runs on mains power', null]);
    expect(screen.queryByTestId('process-table')).toBeNull();
    expect(screen.getByText('Measuring memory…')).toBeTruthy();
  });

  it('fills the five cards from one answer', async () => {
    healthSequence([healthWith([proc(7, 'x', 1)], { cpu_pct: 82, pressure: 'elevated' })]);
    await openMonitor();
    expect(cardText('CPU')).toEqual(['82%', 'Busy · Load 2.4', '10 cores']);
    expect(cardText('Memory')).toEqual(['62%', '10.7 GB used · 1.1 GB swap', 'Pressure Elevated']);
    expect(cardText('Disk')).toEqual(['121.6 GBfree', '372.8 GB used · 75% full', '494.4 GB']);
    expect(cardText('Battery')).toEqual(['81%', 'On battery · 214 cycles', '93% health']);
  });

  it.each([
    ['no battery', { battery_pct: null, battery_charging: null, battery_cycles: null, battery_health_pct: null }, ['—', 'No battery. This Mac runs on mains power', null], '0%'],
    ['no cycle count', { battery_pct: 40, battery_charging: true, battery_cycles: 0, battery_health_pct: 0 }, ['40%', 'Plugged in', null], '40%'],
  ])('a Mac with %s', async (_, battery, expected, fill) => {
    healthSequence([healthWith([], { ...battery, swap_used: 0 })]);
    await openMonitor();
    expect(cardText('Battery')).toEqual(expected);
    expect(within(card('Battery')).getByTestId('meter-fill').style.width).toBe(fill);
    expect(cardText('Memory')[1]).toBe('10.7 GB used · no swap');
  });

  it('polls every 3 s, never with a call still out, and measures throughput between polls', async () => {
    vi.useFakeTimers();
    const first = healthWith([proc(7, 'x', 1)], { net_rx_bytes: 1_000_000, net_tx_bytes: 0 });
    const second = { ...first, net_rx_bytes: 4_000_000 };
    healthSequence([first, second]);
    await openMonitor();
    expect(fake().count('system_health')).toBe(1);
    expect(cardText('Network')[0]).toBe('0 B/s');
    await advance(POLL_MS);
    expect(fake().count('system_health')).toBe(2);
    // 3 MB over 3 s.
    expect(cardText('Network')).toEqual(['1.0 MB/s', 'Live throughput across all interfaces', null]);
    expect(within(card('Network')).getByTestId('sparkline')).toBeTruthy();

    fake().hold('system_health');
    await advance(POLL_MS);
    await advance(POLL_MS);
    await advance(POLL_MS);
    expect(fake().count('system_health')).toBe(3);
    await act(() => fake().release('system_health'));
    await advance(POLL_MS);
    expect(fake().count('system_health')).toBe(4);

    await open('Settings');
    await advance(POLL_MS * 3);
    expect(fake().count('system_health')).toBe(4);
  });

  it('smooths each process\'s CPU share and orders by it', async () => {
    vi.useFakeTimers();
    healthSequence([
      healthWith([proc(1, 'Alpha', 50), proc(2, 'Beta', 10)]),
      healthWith([proc(1, 'Alpha', 10), proc(2, 'Beta', 30), proc(3, 'Gamma', 5)]),
      healthWith([proc(1, 'Alpha', 10), proc(3, 'Gamma', 5)]),
      healthWith([proc(1, 'Alpha', 10), proc(2, 'Beta', 40), proc(3, 'Gamma', 5)]),
    ]);
    await openMonitor();
    expect(rows()).toEqual([['Alpha', '50.0'], ['Beta', '10.0']]);
    await advance(POLL_MS);
    // 50 + 0.35 x (10 - 50) = 36; 10 + 0.35 x (30 - 10) = 17; Gamma is new.
    expect(rows()).toEqual([['Alpha', '36.0'], ['Beta', '17.0'], ['Gamma', '5.0']]);
    await advance(POLL_MS);
    await advance(POLL_MS);
    // Beta left and came back: it starts again from its measured share.
    expect(rows()).toEqual([['Beta', '40.0'], ['Alpha', '21.0'], ['Gamma', '5.0']]);
  });

  it('shows a group\'s count or its differing command, and caps a bar at 100 %', async () => {
    healthSequence([
      healthWith([
        proc(10, 'Chrome', 240.5, { count: 31, command: 'Google Chrome Helper', bundle: '/Applications/Google Chrome.app' }),
        proc(11, 'node', 3, { command: 'node' }),
        proc(12, 'Code', 2, { command: 'Electron' }),
      ]),
    ]);
    await openMonitor();
    const [chrome, node, code] = screen.getAllByTestId('process-row');
    expect(chrome.textContent).toContain('Chrome31 processes');
    expect(within(chrome).getByTestId('cpu-fill').style.width).toBe('100%');
    expect(within(chrome).getByTestId('cpu-figure').textContent).toBe('240.5');
    expect(node.firstChild.nextSibling.textContent).toBe('node');
    expect(code.firstChild.nextSibling.textContent).toBe('CodeElectron');
  });

  it('after a quit clears its figures 900 ms later but keeps the rows; a refused quit does nothing', async () => {
    vi.useFakeTimers();
    healthSequence([healthWith([proc(611, 'Safari', 12.5), proc(402, 'WindowServer', 8)])]);
    await openMonitor();
    fireEvent.click(screen.getByRole('button', { name: 'Quit Safari' }));
    await settle();
    expect(fake().lastArgs('quit_app')).toEqual({ pid: 611, startTime: 1_734_000_000_611, executable: '/usr/bin/Safari' });
    await advance(QUIT_REFRESH_MS - 1);
    expect(screen.queryByText('Measuring memory…')).toBeNull();
    await advance(1);
    expect(screen.getByText('Measuring memory…')).toBeTruthy();
    expect(rows().map((r) => r[0])).toEqual(['Safari', 'WindowServer']);
    // The next poll brings the figures back.
    await advance(POLL_MS);
    expect(screen.queryByText('Measuring memory…')).toBeNull();

    fake().reject('quit_app', 'That is not a process Quvel will signal.');
    fireEvent.click(screen.getByRole('button', { name: 'Quit WindowServer' }));
    await settle();
    await advance(QUIT_REFRESH_MS * 2);
    expect(screen.queryByText('Measuring memory…')).toBeNull();
    expect(screen.queryByText('That is not a process Quvel will signal.')).toBeNull();
  });

  it('offers Quit only where the native side can signal, and a group of several one process at a time', async () => {
    const twin = (pid, cpu) => proc(pid, 'twin', cpu, { executable: `/opt/${pid}/twin` });
    healthSequence([
      healthWith([
        proc(20, 'twin', 6, { count: 2, start_time: 0, executable: '', quittable: false, members: [twin(20, 4), twin(21, 2)] }),
        proc(30, 'kworker', 3, { quittable: false }),
        proc(40, 'Editor', 1),
      ]),
    ]);
    await openMonitor();
    const quits = () => screen.queryAllByRole('button', { name: /^Quit / }).map((b) => b.getAttribute('aria-label'));
    expect(quits()).toEqual(['Quit Editor']);
    const toggle = screen.getByRole('button', { name: '2 processes ▾' });
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(toggle);
    await settle();
    expect(screen.getAllByTestId('process-member').map((m) => m.textContent)).toEqual([
      'twin204.0100 MBQuit',
      'twin212.0100 MBQuit',
    ]);
    expect(quits()).toEqual(['Quit twin (20)', 'Quit twin (21)', 'Quit Editor']);
    fireEvent.click(screen.getByRole('button', { name: 'Quit twin (21)' }));
    await settle();
    expect(fake().lastArgs('quit_app')).toEqual({ pid: 21, startTime: 1_734_000_000_021, executable: '/opt/21/twin' });
    fireEvent.click(screen.getByRole('button', { name: '2 processes ▴' }));
    await settle();
    expect(screen.queryAllByTestId('process-member')).toHaveLength(0);
  });

  it('keeps its order while the pointer is over it or a Quit has focus, with fresh figures', async () => {
    vi.useFakeTimers();
    healthSequence([
      healthWith([proc(1, 'Alpha', 10), proc(2, 'Beta', 5)]),
      healthWith([proc(1, 'Alpha', 1), proc(2, 'Beta', 50), proc(3, 'Gamma', 90)]),
      healthWith([proc(1, 'Alpha', 200), proc(3, 'Gamma', 90)]),
    ]);
    await openMonitor();
    expect(rows()).toEqual([['Alpha', '10.0'], ['Beta', '5.0']]);
    const table = screen.getByTestId('process-table');
    fireEvent.mouseEnter(table);
    await advance(POLL_MS);
    // 10 + 0.35 x (1 - 10) = 6.85; 5 + 0.35 x (50 - 5) = 20.75: the order stays, Gamma joins at the end.
    expect(rows()).toEqual([['Alpha', '6.9'], ['Beta', '20.8'], ['Gamma', '90.0']]);
    fireEvent.mouseLeave(table);
    await settle();
    expect(rows()).toEqual([['Gamma', '90.0'], ['Beta', '20.8'], ['Alpha', '6.9']]);

    // 6.85 + 0.35 x (200 - 6.85) = 74.45 would move Alpha up and Beta has left; the focused
    // Quit holds every row in its place, Beta's with its last figures.
    act(() => screen.getByRole('button', { name: 'Quit Alpha' }).focus());
    await advance(POLL_MS);
    expect(rows()).toEqual([['Gamma', '90.0'], ['Beta', '20.8'], ['Alpha', '74.5']]);
    act(() => screen.getByRole('button', { name: 'Quit Alpha' }).blur());
    await settle();
    expect(rows()).toEqual([['Gamma', '90.0'], ['Alpha', '74.5']]);
  });

  it('after freeing cached files clears its figures until the next poll', async () => {
    vi.useFakeTimers();
    await openMonitor();
    await click('Free cached files');
    expect(fake().count('purge_memory')).toBe(1);
    expect(screen.getByText('Measuring memory…')).toBeTruthy();
    expect(screen.getByText('Pressure is back to normal. Nothing further is worth doing.')).toBeTruthy();
    await advance(POLL_MS);
    expect(screen.queryByText('Measuring memory…')).toBeNull();
  });

  it('opens and closes its help', async () => {
    await openMonitor();
    await click('What is this?');
    const help = screen.getByRole('dialog', { name: 'What is this?' });
    expect(help.textContent).toContain('Every number here is read-only except “Free cached files”.');
    await click('Got it', help);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('asks an app\'s icon once, whichever screen showed it first', async () => {
    appIconCache.clear();
    healthSequence([healthWith([proc(611, 'Safari', 12.5, { bundle: '/Applications/Safari.app' })])]);
    await mountApp();
    await open('Uninstall apps');
    await emit('apps://item', { path: '/Applications/Safari.app', name: 'Safari', bundle_id: 'com.apple.Safari', size: 1, leftover_bytes: 0, last_used_ms: null });
    expect(fake().count('app_icon')).toBe(1);
    await open('Monitor System Health');
    const row = screen.getByTestId('process-row');
    expect(within(row).getByTestId('app-icon')).toBeTruthy();
    expect(fake().invocations('app_icon').map((m) => m.args)).toEqual([{ bundle: '/Applications/Safari.app' }]);
  });
});

describe('the CPU smoothing step', () => {
  it('keeps the given order among equal shares and forgets pids that left', () => {
    const one = smoothCpu(new Map(), [proc(1, 'a', 5), proc(2, 'b', 5), proc(3, 'c', 9)]);
    expect(one.rows.map((r) => r.pid)).toEqual([3, 1, 2]);
    const two = smoothCpu(one.map, [proc(2, 'b', 5)]);
    expect([...two.map.keys()]).toEqual([2]);
  });
});

describe("the health monitor's states", () => {
  it.each(Object.keys(states()))('%s: reached as the user reaches it, it shows what it names', (name) => showState('menubar', name));
});
