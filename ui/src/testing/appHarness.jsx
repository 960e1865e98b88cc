// The whole main window on the fake bridge, for the screens' flow tests.
import { StrictMode } from 'react';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { writePref } from '../prefs.js';
import App from '../shell/App.jsx';
import { useStore } from '../store/useStore.js';
import { activeFake, installFakeBridge } from './fakeBridge.js';

export { HOSTILE_NAMES } from './fakeData.js';

export const HOME = '/Users/ann';

// Lets every answer and update that is already on its way land.
export async function settle() {
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
}

export async function mountApp({ onboarded = true } = {}) {
  if (onboarded) writePref('onboarded', '1');
  const view = render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  await settle();
  return view;
}

export const fake = () => activeFake();

// The window on a fresh fake with `options`, its first scan left through Cancel.
export async function mountCancelled(options) {
  installFakeBridge(options);
  await mountApp();
  await click('Cancel');
}

// A line of the history log at a fixed time, a cache of the home by default.
export const historyEntry = (op, bytes, extra = {}) => ({
  ts_ms: new Date(2026, 2, 14, 9, 5, 7).getTime(),
  op,
  name: extra.name ?? (op === 'DONE' ? '' : 'thing'),
  path: extra.path ?? (op === 'DONE' ? '' : `${HOME}/Library/Caches/thing`),
  bytes,
  detail: extra.detail ?? '',
  ...extra,
});

export const nav = () => screen.getByRole('navigation');

export const navButton = (name) => within(nav()).getByRole('button', { name: new RegExp(`^${name}`) });

export async function open(entry) {
  fireEvent.click(navButton(entry));
  await settle();
}

export async function click(name, container = document.body) {
  fireEvent.click(within(container).getByRole('button', { name }));
  await settle();
}

// The screen's title; role queries over a whole window are slow in jsdom.
export const heading = () => [...document.querySelectorAll('h1')].map((h) => h.textContent);

export async function runScan(options) {
  act(() => fake().runScan(options));
  await settle();
}

export async function emit(event, payload) {
  act(() => {
    fake().emit(event, payload);
  });
  await settle();
}

// A progress record as the clean reports it, of the job `totals.job` (by
// default the one whose start the fake answered last).
export function progress(item, verb, totals, detail = '') {
  return {
    path: item.path,
    name: item.name,
    size: item.size,
    verb,
    detail,
    freed_bytes: totals.freed ?? 0,
    trashed_bytes: totals.trashed ?? 0,
    done: totals.done,
    total: totals.total,
    job: totals.job ?? activeFake().lastJob,
  };
}

// One screen on the real store, without the window around it. Answers a
// function that gives the store as last rendered.
export async function mountWithStore(renderScreen, { onboarded = true } = {}) {
  if (onboarded) writePref('onboarded', '1');
  const ref = { current: null };
  function Host() {
    const store = useStore();
    ref.current = store;
    return renderScreen(store);
  }
  render(
    <StrictMode>
      <Host />
    </StrictMode>,
  );
  await settle();
  return () => ref.current;
}

