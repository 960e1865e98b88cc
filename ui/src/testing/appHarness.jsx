// The whole main window on the fake bridge, for the screens' flow tests, and
// any screen in one of its states (states.js) reached as the browser run
// reaches it.
import { StrictMode } from 'react';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import Panel from '../panel/Screen.jsx';
import { writePref } from '../prefs.js';
import { screenEntry } from '../screens/index.js';
import App from '../shell/App.jsx';
import { useStore } from '../store/useStore.js';
import { activeFake, installFakeBridge } from './fakeBridge.js';
import { PANEL_STATES, SCREEN_STATES } from './states.js';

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
    went: totals.went ?? 0,
  };
}

// A report from within the long item `item`, the `position`th of `total`: what of it went
// so far.
export function working(item, { bytes, entries, position, total, job }) {
  return {
    path: item.path,
    name: item.name,
    went_bytes: bytes,
    went_entries: entries,
    position,
    total,
    job: job ?? activeFake().lastJob,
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

// A wait on the page for as long as a loaded machine may need; it ends as soon as `check` holds.
const eventually = (check) => waitFor(check, { timeout: 30000 });

// The first element of `roles` named `name` (exactly), in the page's order.
function named(name, roles = ['button', 'checkbox', 'switch', 'tab']) {
  const found = roles.flatMap((role) => screen.queryAllByRole(role, { name }));
  const first = found.sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1))[0];
  if (!first) throw new Error(`no control named ${name}`);
  return first;
}

// A control of a state's steps (testing/states.js): a sidebar entry by its label, else a
// control of that whole name; {click: selector}, the first element the selector finds.
function control(step) {
  if (typeof step !== 'string') {
    const found = document.querySelector(step.click);
    if (!found) throw new Error(`nothing matches ${step.click}`);
    return found;
  }
  const sidebar = screen.queryByRole('navigation');
  const entry = sidebar === null ? [] : within(sidebar).queryAllByRole('button', { name: new RegExp(`^${step.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`) });
  return entry[0] ?? named(step);
}

// Where a pointer resting on `element` lies, with no layout to tell: its first text.
const firstText = (element) =>
  [...element.querySelectorAll('*')].find((e) => e.children.length === 0 && e.textContent.trim() !== '') ?? element;

// Once the page's first scan has ended, wherever it led, or its start is held.
const scanEnded = () =>
  eventually(() => {
    const title = document.querySelector('h1')?.textContent;
    if (fake().pending('start_scan') === 0 && (title === undefined || title === 'Scanning your Mac…')) throw new Error('still scanning');
  });

// The screen `id` (or 'panel') in its state `name`: the fake installed from the state's
// record, the screen opened as the user would, the record's steps taken, then once it shows
// what the record says. Answers the record.
export async function showState(id, name) {
  const state = (id === 'panel' ? PANEL_STATES : SCREEN_STATES[id])()[name];
  if (!state) throw new Error(`${id} has no state ${name}`);
  installFakeBridge({ jobs: true, ...state.fake });
  if (!state.fresh) writePref('onboarded', '1');
  render(<StrictMode>{id === 'panel' ? <Panel /> : <App />}</StrictMode>);
  await settle();
  const entry = id === 'panel' ? null : screenEntry(id);
  if (entry?.nav) {
    await scanEnded();
    await open(entry.nav.label);
  }
  for (const step of state.press ?? []) {
    const target = await eventually(() => control(step));
    fireEvent.click(target);
    await settle();
  }
  for (const [event, payload] of state.emit ?? []) await emit(event, payload);
  if (state.hover) fireEvent.mouseEnter(firstText(await eventually(() => control(state.hover))));
  await eventually(() => {
    if (!document.body.textContent.includes(state.shows)) throw new Error(`${id} ${name} never shows "${state.shows}"`);
  });
  if (state.ready) {
    await eventually(() => {
      if (document.querySelector(state.ready) === null) throw new Error(`${id} ${name} never has ${state.ready}`);
    });
  }
  return state;
}
