// Every screen in every state its folder names (src/testing/states.js gathers
// them from the folders): each on a page of its own with the fake bridge
// installed from the state's record, reached as the user would (the sidebar
// entry once the first scan has ended, then the record's presses and events),
// then shot as `<screen>-<state>.png` and put through the rule suite like the
// journeys' screens. The menu-bar panel's states are shot on its page at its
// window's size. Each state has a browser profile of its own.
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { runnerImport } from 'vite';
import { BROWSER_ARGS, CHROMIUM, STEP_MS, UI, WINDOW, navTo, problems, settled, shot, watch, windowShot } from './page.mjs';

// The screens' states and the panel's, and the screen table for the entries that open them,
// as the sources define them.
export async function loadStates() {
  const load = async (...path) => (await runnerImport(join(UI, 'src', ...path), { configFile: false, logLevel: 'silent' })).module;
  const [states, table] = await Promise.all([load('testing', 'states.js'), load('screens', 'index.js')]);
  return { ...states, screenEntry: table.screenEntry };
}

// Runs in the page before its own script: onboarded unless the state is `fresh`, and the
// fake with the state's records.
function installState({ fresh, fake }) {
  if (!fresh) window.localStorage.setItem('quvel.onboarded', '1');
  window.__fake = window.QuvelFake.installFakeBridge({ jobs: true, ...fake });
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`), true);
}

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// A control of a state's steps: by its name, a sidebar entry by its label (the Trash's carries
// its size), else a button, a checkbox, a switch or a tab of that whole name; {click:
// selector}, the first element the selector finds.
async function control(page, step) {
  if (typeof step !== 'string') return page.locator(step.click).first();
  const entry = page.getByRole('navigation').getByRole('button', { name: new RegExp(`^${escaped(step)}`) });
  if ((await entry.count()) > 0) return entry.first();
  const named = (role) => page.getByRole(role, { name: step, exact: true });
  return named('button').or(named('checkbox')).or(named('switch')).or(named('tab')).first();
}

// Once the page's first scan has ended, wherever it led, or its start is held.
const scanEnded = (page) =>
  page.waitForFunction(() => {
    const title = document.querySelector('h1');
    return window.__fake.pending('start_scan') > 0 || (title !== null && title.textContent !== 'Scanning your Mac…');
  });

async function arrive(page, entry, state) {
  if (entry?.nav) {
    await scanEnded(page);
    await navTo(page, entry.nav.label);
  }
  for (const step of state.press ?? []) await (await control(page, step)).click();
  for (const [event, payload] of state.emit ?? []) await page.evaluate(([e, p]) => window.__fake.emit(e, p), [event, payload]);
  if (state.hover) await (await control(page, state.hover)).hover();
  await page.waitForFunction((text) => document.body.textContent.includes(text), state.shows);
  if (state.ready) await page.locator(state.ready).first().waitFor();
  await settled(page);
}

// `entry`: the screen's entry of the table, null for the panel.
async function shootState(browser, { site, fakeSource, entry, name, state }) {
  const panel = entry === null;
  const context = await browser.newContext({ viewport: state.window ?? (panel ? { width: 340, height: 580 } : WINDOW) });
  context.setDefaultTimeout(STEP_MS);
  const page = await context.newPage();
  watch(page, site);
  await page.addInitScript({ content: `${fakeSource}\nwindow.QuvelFake = QuvelFake;` });
  await page.addInitScript(installState, { fresh: state.fresh === true, fake: state.fake });
  await page.goto(panel ? new URL('index.html?panel=1', site.url).href : site.url);
  const shotName = `${panel ? 'panel' : entry.id}-${name}`;
  try {
    await arrive(page, entry, state);
    await (panel ? windowShot(page, shotName) : shot(page, shotName));
    for (const v of await page.evaluate(() => window.__violations)) problems.push(`${shotName} policy violation: ${v}`);
  } catch (e) {
    problems.push(`${shotName}: ${e?.message ?? e}`);
  } finally {
    await context.close();
  }
}

// How many states are shown at once, each on its page: most of a state's time is spent
// waiting on the page.
const AT_ONCE = 3;

// Every state of every screen of the table, then the panel's.
export async function statesRun({ site, fakeSource, screens }) {
  const shots = [];
  for (const [id, states] of Object.entries(screens.SCREEN_STATES)) {
    const entry = screens.screenEntry(id);
    for (const [name, state] of Object.entries(states())) shots.push({ entry, name, state });
  }
  for (const [name, state] of Object.entries(screens.PANEL_STATES())) shots.push({ entry: null, name, state });
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...BROWSER_ARGS] });
  const next = async () => {
    for (let one = shots.shift(); one; one = shots.shift()) await shootState(browser, { site, fakeSource, ...one });
  };
  try {
    await Promise.all(Array.from({ length: AT_ONCE }, next));
  } finally {
    await browser.close();
  }
}
