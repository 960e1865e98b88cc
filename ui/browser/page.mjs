// What every journey of the browser run shares: the problems found and the
// screenshots saved, the watch on each page, the waits and presses, and the
// screenshot of a state laid out at full height with the axe-core rule suite
// run on it in both appearances.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const UI = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const AXE = readFileSync(join(UI, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
export const SHOTS = resolve(process.env.QUVEL_SCREENSHOT_DIR || join(UI, 'test-results', 'screens'));
export const WINDOW = { width: 1180, height: 780 };
// Debian's Chromium, never a download, with nothing of its own reaching out.
export const CHROMIUM = '/usr/bin/chromium';
export const BROWSER_ARGS = Object.freeze([
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
]);
// Every wait ends on what it waits for; this limit only bounds a run that is stuck: one call
// on a page or an element (the slowest, a screen's rule suite in two appearances, takes
// about a second on an idle machine).
export const STEP_MS = 60_000;

export const problems = [];
export const saved = [];

// What the run is waiting for at each moment, for the deadline's message: every call of
// Playwright's on a page, an element, the keyboard or the mouse that has started and not ended.
const pending = new Set();
function trackCalls(prototype, describe) {
  for (const name of Object.getOwnPropertyNames(prototype)) {
    const method = Object.getOwnPropertyDescriptor(prototype, name).value;
    if (name === 'constructor' || name.startsWith('_') || typeof method !== 'function') continue;
    prototype[name] = function tracked(...args) {
      const result = method.apply(this, args);
      if (typeof result?.finally !== 'function') return result;
      const call = { what: `${describe(this)}.${name}` };
      pending.add(call);
      return result.finally(() => pending.delete(call));
    };
  }
}
export function trackPage(page) {
  trackCalls(Object.getPrototypeOf(page), () => 'page');
  trackCalls(Object.getPrototypeOf(page.locator('body')), (locator) => String(locator));
  trackCalls(Object.getPrototypeOf(page.keyboard), () => 'keyboard');
  trackCalls(Object.getPrototypeOf(page.mouse), () => 'mouse');
}
export const waitingFor = () =>
  `waiting for ${[...pending].map((c) => c.what).join(', ') || 'no call of the page'}, after ${
    saved.length ? `the screen ${saved.at(-1).split('/').pop()}` : 'no screen'
  }`;

export function watch(page, site) {
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.location()?.url?.endsWith('/favicon.ico')) problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('dialog', (d) => {
    problems.push(`dialog: ${d.message()}`);
    d.dismiss().catch(() => {});
  });
  page.on('request', (r) => {
    const url = r.url();
    if (!url.startsWith(site.url) && !url.startsWith('data:')) problems.push(`outside request: ${url}`);
  });
}

export const heading = (page, name) => page.getByRole('heading', { name, exact: true, level: 1 }).waitFor();
export const press = (scope, name) => scope.getByRole('button', { name, exact: true }).click();
export const fake = (page, fn, arg) => page.evaluate(fn, arg);
// Once the page has asked for the health figures `times` times in all.
export const polled = (page, times) => page.waitForFunction((n) => window.__fake.count('system_health') >= n, times);
// Sidebar entries: the Trash entry carries its size after the label.
export const navTo = (page, label) =>
  page.getByRole('navigation').getByRole('button', { name: new RegExp(`^${label}`) }).first().click();

// The axe-core rules on the page as it stands, in the light and the dark
// appearance (the root element's theme, as the appearance sets it), then the
// page's own appearance again. Critical and serious findings are problems.
// QUVEL_AXE_NODES: how many elements each finding names (4 unless set).
export async function checkAccessibility(page, name) {
  // Evaluated through the browser's tools, which the page's policy does not govern.
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(`${AXE}\n;window.axe = axe;`);
  const found = await page.evaluate(async (shown) => {
    const root = document.documentElement;
    const own = root.getAttribute('data-theme');
    const out = [];
    try {
      for (const theme of ['light', 'dark']) {
        root.setAttribute('data-theme', theme);
        const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
        for (const v of violations) {
          if (v.impact !== 'critical' && v.impact !== 'serious') continue;
          const nodes = v.nodes.slice(0, shown).map((n) => `${n.target.join(' ')}${n.any[0]?.message ? ` (${n.any[0].message})` : ''}`);
          out.push(`${theme}: ${v.id} [${v.impact}] on ${v.nodes.length} element(s): ${nodes.join('; ')}`);
        }
      }
    } finally {
      if (own === null) root.removeAttribute('data-theme');
      else root.setAttribute('data-theme', own);
    }
    return out;
  }, Number(process.env.QUVEL_AXE_NODES) || 4);
  for (const f of found) problems.push(`accessibility of ${name}, ${f}`);
}

// How much taller the window must be for no region of the page to scroll:
// the largest overflow of any scrolling element (the main pane, the sidebar,
// the Screenshots grid and its preview pane), 0 when everything shows.
const overflowBelow = (page) =>
  page.evaluate(() => {
    let most = 0;
    for (const el of document.querySelectorAll('*')) {
      const { overflowY } = getComputedStyle(el);
      if (overflowY !== 'auto' && overflowY !== 'scroll') continue;
      most = Math.max(most, el.scrollHeight - el.clientHeight);
    }
    return Math.max(most, document.documentElement.scrollHeight - window.innerHeight);
  });

// Grows the window until nothing scrolls (a few rounds, since a pane that grows
// may let a nested one grow too), runs `work` on that layout, then puts the
// window back. So the screenshot and the rule suite see every part of the
// screen, not only what one window's height shows.
export async function atFullHeight(page, name, work) {
  const size = page.viewportSize();
  let height = size.height;
  for (let round = 0; round < 6; round++) {
    const more = await overflowBelow(page);
    if (more <= 1 || height >= 30_000) break;
    height = Math.min(30_000, height + Math.ceil(more));
    await page.setViewportSize({ width: size.width, height });
  }
  const left = await overflowBelow(page);
  if (left > 1) problems.push(`${name} still scrolls by ${left} px at a ${height} px window: part of it goes unchecked`);
  try {
    await work();
  } finally {
    if (height !== size.height) await page.setViewportSize(size);
  }
}

// Once the page's finite animations and transitions (entrances, fades, dialogs) have run:
// the rule suite reads colours as they end, and the screenshot shows them.
export const settled = (page) =>
  page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
  );

// The whole screen, however far its panes scroll.
export async function shot(page, name) {
  await settled(page);
  const file = join(SHOTS, `${name}.png`);
  await atFullHeight(page, name, async () => {
    await page.screenshot({ path: file, fullPage: true, animations: 'disabled' });
    await checkAccessibility(page, name);
  });
  saved.push(file);
}

// In a window too short for the screen, Tab from the sidebar reaches the page and PageDown
// scrolls it, as a keyboard user would read on.
export async function pagesByKeyboard(page, name) {
  await page.setViewportSize({ width: WINDOW.width, height: 420 });
  try {
    let reached = false;
    for (let i = 0; i < 12 && !reached; i++) {
      await page.keyboard.press('Tab');
      reached = await page.evaluate(() => document.activeElement?.tagName === 'MAIN');
    }
    if (!reached) {
      problems.push(`${name}: Tab never reaches the page`);
      return;
    }
    await page.keyboard.press('PageDown');
    await page.waitForFunction(() => document.querySelector('main').scrollTop > 0).catch(() => {
      problems.push(`${name}: PageDown does not scroll the page`);
    });
  } finally {
    await page.setViewportSize(WINDOW);
  }
}

export async function expectText(page, text) {
  const n = await page.getByText(text, { exact: false }).count();
  if (n === 0) problems.push(`not shown as text: ${text}`);
}

// The window as it stands, grown as the screen needs (the panel's page, at its window's size).
export async function windowShot(page, name) {
  const file = join(SHOTS, `${name}.png`);
  await atFullHeight(page, name, async () => {
    await page.screenshot({ path: file, animations: 'disabled' });
    await checkAccessibility(page, name);
  });
  saved.push(file);
}
