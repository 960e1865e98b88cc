// The main road in a real browser: the built page under the program's
// content-security policy, on the fake bridge, from onboarding to the
// summary and on to the Trash, History and AI models screens, then the
// overview, System Data, the update notice, About and Tips. Fails on any
// policy violation, console error, page error, alert or outside request,
// and saves a full-page screenshot of each screen. Every screen and the panel
// also pass the axe-core rule suite in both appearances, laid out tall enough
// that none of their regions scrolls: any critical or serious violation fails
// the run.
//
// Run with `npm run test:browser` (it builds the page and the fake first).
// QUVEL_SCREENSHOT_DIR names the folder for the screenshots (default
// ui/test-results/screens). Uses Debian's Chromium, never a download.
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './server.mjs';
import { storageToolsFlow } from './storageTools.mjs';

const UI = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const AXE = readFileSync(join(UI, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
const SHOTS = resolve(process.env.QUVEL_SCREENSHOT_DIR || join(UI, 'test-results', 'screens'));
const CHROMIUM = '/usr/bin/chromium';
const WINDOW = { width: 1180, height: 780 };
// Every wait below ends on what it waits for; these limits only bound a run that is stuck.
// One call on a page or an element (the slowest, a screen's rule suite in two appearances,
// takes about a second on an idle machine), and the whole run, a last guard at over four
// times its time on an idle machine (about 90 s), so a machine four times busier than its
// cores still finishes.
const STEP_MS = 60_000;
const DEADLINE_MS = 420_000;

const HOME = '/Users/ann';
const HOSTILE = ['<img src=x onerror=alert(1)>.zip', 'a"b].png'];
const FINDER =
  'Owned by root, not you. Its installer needed an administrator, so removing it does too. Quvel deliberately never runs as an administrator. Open the Trash in Finder and empty it there: Finder will ask for your password.';

// Runs in the page before its own script: installs the fake with this run's
// records. Self-contained, since it is sent as source text.
function installFake({ home, hostile, finder }) {
  const F = window.QuvelFake;
  const day = 86_400_000;
  const now = Date.now();
  const sources = F.sampleSourceResults(home).map((r) => {
    if (r.source === 'downloads') {
      const item = F.scanItem(`${home}/Downloads/${hostile[0]}`, 'downloads', 1_400_000_000, 'amber', 'Large archive in Downloads, untouched for months.');
      return { ...r, items: [r.items[0], item] };
    }
    if (r.source === 'ai_models') {
      const hub = F.scanItem(`${home}/.cache/huggingface/hub`, 'ai_models', 2_600_000_000, 'amber', 'Hugging Face models. Downloaded again when a project needs them.', 'Hugging Face hub');
      const torchHub = F.scanItem(`${home}/.cache/torch/hub`, 'ai_models', 700_000_000, 'amber', 'Pretrained weights PyTorch downloaded. Fetched again when needed.', 'PyTorch hub cache');
      return { ...r, items: [...r.items, hub, torchHub] };
    }
    // An entry of ~/.cache that holds a model folder: amber inside a green group.
    if (r.source === 'dev_caches') {
      return { ...r, items: [...r.items, F.scanItem(`${home}/.cache/torch`, 'dev_caches', 900_000_000, 'amber', 'Re-downloads packages on demand.')] };
    }
    if (r.source === 'trash') {
      return { ...r, items: [...r.items, F.scanItem(`${home}/.Trash/${hostile[1]}`, 'trash', 4_200_000, 'green', F.TRASH_REASON)] };
    }
    return r;
  });
  const trash = [
    F.scanItem(`${home}/.Trash/${hostile[0]}`, 'trash', 2_300_000_000, 'green', F.TRASH_REASON),
    F.scanItem(`${home}/.Trash/${hostile[1]}`, 'trash', 1_050_000_000, 'green', F.TRASH_REASON),
    ...Array.from({ length: 43 }, (_, i) =>
      F.scanItem(`${home}/.Trash/Old export ${i + 1}.mov`, 'trash', (43 - i) * 9_000_000, 'green', F.TRASH_REASON),
    ),
    F.scanItem(`${home}/.Trash/Old export 2 2.mov`, 'trash', 378_000_000, 'green', F.TRASH_REASON),
  ];
  const line = (ts, op, name, path, bytes, detail = '', trashName = '') => ({ ts_ms: ts, op, name, path, bytes, detail, trash_name: trashName });
  const history = [
    line(now - 9 * day, 'FREE', 'Google', `${home}/Library/Caches/Google`, 845_000_000),
    line(now - 9 * day, 'DONE', '', '', 845_000_000, '845000000 freed · 0 to Trash · 0 skipped'),
    line(now - 3 * day, 'FREE', 'DerivedData', `${home}/Library/Developer/Xcode/DerivedData`, 4_100_000_000),
    line(now - 3 * day, 'FREE', 'Slack', 'appcache://Slack', 320_000_000),
    // A name that is not UTF-8, as the history keeps it: its bad byte replaced.
    line(now - 3 * day, 'FREE', 'caf\uFFFD', `${home}/Library/Caches/caf\uFFFD`, 12_000_000),
    line(now - 3 * day, 'TRASH', hostile[0], `${home}/Downloads/${hostile[0]}`, 2_300_000_000, '', hostile[0]),
    line(now - 3 * day, 'TRASH', hostile[1], `${home}/Pictures/${hostile[1]}`, 1_050_000_000, '', hostile[1]),
    // The Trash held an export of that name already: this one landed as "Old export 2 2.mov".
    line(now - 3 * day, 'TRASH', 'Old export 2.mov', `${home}/Movies/Old export 2.mov`, 378_000_000, '', 'Old export 2 2.mov'),
    line(now - 3 * day, 'FREE', 'draft.pages', `${home}/Documents/draft.pages`, 40_000_000, 'deleted permanently'),
    line(now - 3 * day, 'SKIP', 'Messages', `${home}/Library/Messages`, 900_000_000),
    line(now - 3 * day, 'DONE', '', '', 8_188_000_000, '4460000000 freed · 3728000000 to Trash · 1 skipped'),
    line(now - 2 * day, 'ADMIN-DELETE', 'Old Driver.kext', `${home}/.Trash/Old Driver.kext`, 0, 'removed with an administrator password'),
    line(now - 3_600_000, 'FREE', 'old-project.zip', `${home}/.Trash/old-project.zip`, 230_000_000, 'auto-empty after 7 days'),
  ];
  const systemOwned = new Set([`${home}/.Trash/${hostile[1]}`]);
  window.__fake = F.installFakeBridge({
    home,
    fullDiskAccess: false,
    sources,
    answers: {
      list_trash: trash,
      read_history: history,
      plan_admin_delete: ({ paths }) => {
        const targets = paths.filter((p) => systemOwned.has(p));
        return { targets, names: targets.map((p) => p.split('/').pop()), risks: [] };
      },
    },
  });
  // Reports a clean the way the native side does; `skip` maps paths to reasons.
  window.__reportClean = (from, to, skip) => {
    const fake = window.__fake;
    const items = fake.lastArgs('start_clean').items;
    if (from === 0) Object.assign(fake, { __freed: 0, __trashed: 0, __skipped: [] });
    let freed = fake.__freed ?? 0;
    let trashed = fake.__trashed ?? 0;
    const skipped = fake.__skipped ?? [];
    for (let i = from; i < Math.min(to, items.length); i++) {
      const item = items[i];
      const tier = fake.tierOf(item.path);
      let verb = tier === 'amber' ? 'trashed' : 'freed';
      let detail = '';
      if (skip[item.path]) {
        verb = 'skipped';
        detail = skip[item.path];
        skipped.push({ name: item.name, path: item.path, reason: detail, size: item.size });
      } else if (verb === 'freed') freed += item.size;
      else trashed += item.size;
      fake.emit('clean://progress', {
        path: item.path, name: item.name, size: item.size, verb, detail,
        freed_bytes: freed, trashed_bytes: trashed, done: i + 1, total: items.length, job: fake.lastJob,
      });
    }
    Object.assign(fake, { __freed: freed, __trashed: trashed, __skipped: skipped });
    if (to >= items.length) fake.emit('clean://done', { freed_bytes: freed, trashed_bytes: trashed, skipped, job: fake.lastJob });
  };
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`), true);
}

const problems = [];
const saved = [];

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
function trackPage(page) {
  trackCalls(Object.getPrototypeOf(page), () => 'page');
  trackCalls(Object.getPrototypeOf(page.locator('body')), (locator) => String(locator));
  trackCalls(Object.getPrototypeOf(page.keyboard), () => 'keyboard');
  trackCalls(Object.getPrototypeOf(page.mouse), () => 'mouse');
}
const waitingFor = () =>
  `waiting for ${[...pending].map((c) => c.what).join(', ') || 'no call of the page'}, after ${
    saved.length ? `the screen ${saved.at(-1).split('/').pop()}` : 'no screen'
  }`;

function watch(page, site) {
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

async function main() {
  mkdirSync(SHOTS, { recursive: true });
  const site = await serve(join(UI, 'dist'));
  const profile = mkdtempSync(join(tmpdir(), 'quvel-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      viewport: WINDOW,
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        '--disable-quic',
      ],
    });
    context.setDefaultTimeout(STEP_MS);
    const page = context.pages()[0] ?? (await context.newPage());
    trackPage(page);
    watch(page, site);
    // Init scripts may run in a scope of their own: publish the fake on window.
    const fakeSource = readFileSync(join(UI, 'testing-dist', 'fake-bridge.js'), 'utf8');
    await page.addInitScript({ content: `${fakeSource}\nwindow.QuvelFake = QuvelFake;` });
    await page.addInitScript(installFake, { home: HOME, hostile: HOSTILE, finder: FINDER });

    await flow(page, site.url);
    await appsMonitorSettings(page);
    await checkPolicyHolds(page);

    const monitor = await context.newPage();
    watch(monitor, site);
    await monitor.addInitScript({ content: `${fakeSource}\nwindow.QuvelFake = QuvelFake;` });
    await monitor.addInitScript(installMonitorFake, { home: HOME, hostile: HOSTILE });
    await monitorFlow(monitor, site.url);
    await panelView(context, site.url, fakeSource);
  } finally {
    await context?.close().catch(() => {});
    await site.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const heading = (page, name) => page.getByRole('heading', { name, exact: true, level: 1 }).waitFor();
const press = (scope, name) => scope.getByRole('button', { name, exact: true }).click();
const fake = (page, fn, arg) => page.evaluate(fn, arg);
// Once the page has asked for the health figures `times` times in all.
const polled = (page, times) => page.waitForFunction((n) => window.__fake.count('system_health') >= n, times);
// Sidebar entries: the Trash entry carries its size after the label.
const navTo = (page, label) =>
  page.getByRole('navigation').getByRole('button', { name: new RegExp(`^${label}`) }).first().click();

// The axe-core rules on the page as it stands, in the light and the dark
// appearance (the root element's theme, as the appearance sets it), then the
// page's own appearance again. Critical and serious findings are problems.
// QUVEL_AXE_NODES: how many elements each finding names (4 unless set).
async function checkAccessibility(page, name) {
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
async function atFullHeight(page, name, work) {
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
const settled = (page) =>
  page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
  );

// The whole screen, however far its panes scroll.
async function shot(page, name) {
  await settled(page);
  const file = join(SHOTS, `${name}.png`);
  await atFullHeight(page, name, async () => {
    await page.screenshot({ path: file, fullPage: true, animations: 'disabled' });
    await checkAccessibility(page, name);
  });
  saved.push(file);
}

// One screen in the light appearance, then back to the dark one.
async function shotInLight(page, label, title, name) {
  await page.getByRole('button', { name: 'Toggle appearance' }).click();
  await navTo(page, label);
  await heading(page, title);
  await shot(page, name);
  await page.getByRole('button', { name: 'Toggle appearance' }).click();
}

// In a window too short for the screen, Tab from the sidebar reaches the page and PageDown
// scrolls it, as a keyboard user would read on.
async function pagesByKeyboard(page, name) {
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

// The audit log's columns line up, whatever width the font gives a name's characters.
async function expectAuditColumns(page) {
  // Each place no longer than its column takes the column's width, the verb follows it.
  const widths = await page.$$eval('[data-testid="audit-place"]', (cells) =>
    cells.filter((c) => c.textContent.length <= 42).map((c) => [c.textContent, Math.round(c.getBoundingClientRect().width)]),
  );
  const apart = widths.filter(([, width]) => width !== widths[0][1]);
  if (widths.length < 2 || apart.length > 0) problems.push(`audit log columns shift: ${JSON.stringify(widths)}`);
}

async function expectText(page, text) {
  const n = await page.getByText(text, { exact: false }).count();
  if (n === 0) problems.push(`not shown as text: ${text}`);
}

async function flow(page, url) {
  await page.goto(url);
  await heading(page, 'Welcome to Quvel');
  await shot(page, '01-onboarding-welcome');
  await press(page, 'Get started');
  await heading(page, 'Give Quvel Full Disk Access');
  await shot(page, '02-onboarding-access');

  await press(page, 'Grant Access & scan');
  await heading(page, 'Full Disk Access is off');
  // The help that shows after a while on this screen.
  await page.getByRole('note').waitFor();
  await shot(page, '03-permission');

  // Access granted in System Settings: the watch starts the scan by itself.
  await fake(page, () => {
    window.__fake.fullDiskAccess = true;
  });
  await heading(page, 'Scanning your Mac…');
  await fake(page, () => {
    for (const r of window.__fake.sourceResults.slice(0, 6)) {
      window.__fake.emit('scan://current', r.source);
      window.__fake.emit('scan://source', r);
    }
  });
  await page.getByText('~/.npm, ~/.cache …').waitFor();
  await shot(page, '04-scanning');
  await fake(page, () => {
    const all = window.__fake.sourceResults;
    for (const r of all.slice(6)) {
      window.__fake.emit('scan://current', r.source);
      window.__fake.emit('scan://source', r);
    }
    window.__fake.emit('scan://done', window.QuvelFake.scanSummaryFor(all));
  });
  await heading(page, 'Overview');
  const scans = await fake(page, () => window.__fake.count('start_scan'));
  if (scans !== 1) problems.push(`expected one scan, saw ${scans}`);

  await press(page, 'Review every item first →');
  await heading(page, 'Review what gets removed');
  await page.getByRole('checkbox', { name: 'Ollama models' }).click();
  await page.getByRole('checkbox', { name: HOSTILE[0] }).click();
  await expectText(page, HOSTILE[1]);
  // The folder around a model is amber in a green group, and says so on its row.
  const torch = page.getByRole('checkbox', { name: 'torch', exact: true });
  if ((await torch.getAttribute('aria-checked')) !== 'false') problems.push('an amber row in a green group started ticked');
  if ((await torch.getByText('Your call').count()) !== 1) problems.push('an amber row in a green group does not show its tier');
  await shot(page, '05-review');

  await press(page, 'Quvel selected');
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Empty Trash too?' }).waitFor();
  await shot(page, '06-review-empty-trash');
  // Escape closes it and nothing is sent; with one Trash item unticked it no longer empties the Trash.
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  if ((await fake(page, () => window.__fake.count('start_clean'))) !== 0) problems.push('Escape sent the clean');
  await page.getByRole('checkbox', { name: 'Screen Recording.mov' }).click();
  await press(page, 'Quvel selected');
  await dialog.getByRole('heading', { name: 'Delete 2 Trash items too?' }).waitFor();
  await expectText(page, 'The other 1 item stays in the Trash.');
  await shot(page, '34-review-some-of-the-trash');
  await press(dialog, 'Delete 2 items');
  await page.getByText('Purging safe space…').waitFor();
  const sent = await fake(page, () => window.__fake.lastArgs('start_clean'));
  if (sent.trashConfirmed !== true) problems.push('the clean was not sent with the confirmation');
  const skip = {
    [`${HOME}/.Trash/${HOSTILE[1]}`]: FINDER,
    [`${HOME}/Downloads/${HOSTILE[0]}`]: `Refused: ${HOME}/Downloads/${HOSTILE[0]} is protected`,
  };
  await fake(page, ([s]) => window.__reportClean(0, 8, s), [skip]);
  await shot(page, '07-cleaning');
  await fake(page, ([s]) => window.__reportClean(8, 1000, s), [skip]);
  await page.getByRole('heading', { name: /^All done, / }).waitFor();
  await page.getByRole('button', { name: 'Remove with password…' }).waitFor();
  await expectText(page, HOSTILE[0]);
  await shot(page, '08-summary');
  await press(page, 'Remove with password…');
  await page.getByRole('dialog').getByRole('heading', { name: 'Remove 1 item as an administrator?' }).waitFor();
  await shot(page, '09-summary-admin');
  await press(page.getByRole('dialog'), 'Cancel');

  await navTo(page, 'Trash');
  await heading(page, 'Trash');
  await page.getByTestId('trash-row').nth(39).waitFor();
  const rows = await page.getByTestId('trash-row').count();
  if (rows !== 40) problems.push(`the Trash shows ${rows} rows, not 40`);
  await expectText(page, HOSTILE[0]);
  await expectText(page, HOSTILE[1]);
  await page.getByText('and 6 more', { exact: false }).waitFor();
  await press(page, 'Select all');
  await page.getByTestId('trash-selected').getByText('46 selected', { exact: false }).waitFor();
  await page.getByRole('button', { name: 'Delete 46 selected' }).waitFor();
  const moved = await page.getByTestId('trash-row').filter({ hasText: 'Moved by Quvel' }).count();
  if (moved !== 2) problems.push(`the Trash shows ${moved} items as moved by Quvel, not 2`);
  await shot(page, '10-trash');
  await press(page, 'Show all');
  await page.getByTestId('trash-row').nth(45).waitFor();
  const renamed = page.getByTestId('trash-row').filter({ hasText: 'Old export 2 2.mov' });
  if ((await renamed.getByText('Moved by Quvel').count()) !== 1) problems.push('an item the Trash renamed is not shown as moved by Quvel');
  await shot(page, '35-trash-all');
  await press(page, `Delete ${HOSTILE[1]} permanently`);
  await page.getByRole('dialog').getByRole('heading', { name: 'Delete 1 item permanently?' }).waitFor();
  await press(page.getByRole('dialog'), 'Delete Permanently');
  await page.getByText('Purging safe space…').waitFor();
  await fake(page, ([s]) => window.__reportClean(0, 1000, s), [{ [`${HOME}/.Trash/${HOSTILE[1]}`]: FINDER }]);
  await heading(page, "Couldn't remove 1 item");
  await page.getByRole('button', { name: 'Remove with password…' }).waitFor();
  await shot(page, '11-summary-nothing-removed');
  await press(page, 'Done');
  await heading(page, 'Trash');

  await navTo(page, 'History');
  await heading(page, 'History');
  await page.getByText('Audit log').waitFor();
  await expectText(page, `~/Downloads/${HOSTILE[0]}`);
  await expectAuditColumns(page);
  await shot(page, '12-history');
  await pagesByKeyboard(page, 'History');

  await navTo(page, 'AI models');
  await heading(page, 'Unused AI models');
  await page.getByRole('checkbox', { name: 'Hugging Face hub' }).click();
  await page.getByRole('button', { name: 'Move 2.6 GB to Trash' }).waitFor();
  await shot(page, '13-ai-models');

  await shotInLight(page, 'Review list', 'Review what gets removed', '14-review-light');

  await navTo(page, 'Overview');
  await press(page, 'Scan again');
  await heading(page, 'Scanning your Mac…');
  await fake(page, () => {
    const none = window.QuvelFake.SOURCES.map((s) => window.QuvelFake.sourceResult(s, []));
    window.__fake.runScan({ results: none });
  });
  await heading(page, "You're all clean");
  await shot(page, '15-allclean');

  await storageToolsFlow(page, { home: HOME, hostile: HOSTILE, shot, settled, heading, press, navTo, expectText, problems });

  if ((await page.locator('img[src="x"]').count()) > 0) problems.push('a name became an image element');
  const violations = await page.evaluate(() => window.__violations);
  for (const v of violations) problems.push(`policy violation: ${v}`);
}

// ---- The overview, System Data, the update notice, About and Tips ----

// A second page of the same profile (already onboarded): live health figures
// that move, a newer version published with hostile notes, large swap and the
// assets macOS keeps. Self-contained, since it is sent as source text.
function installMonitorFake({ home, hostile }) {
  const F = window.QuvelFake;
  let poll = 0;
  const health = () => {
    poll += 1;
    const h = F.systemHealth();
    return {
      ...h,
      pressure: 'elevated',
      cpu_pct: [22, 41, 35, 58, 44][poll % 5],
      mem_used_pct: [71, 74, 78, 76, 83][poll % 5],
      net_rx_bytes: h.net_rx_bytes + poll * [900_000, 4_200_000, 1_600_000][poll % 3],
    };
  };
  const snapshots = ['2026-03-12-101500', '2026-03-13-101500', '2026-03-14-101500'].map((n) =>
    F.scanItem(`snapshot://com.apple.TimeMachine.${n}.local`, 'snapshots', 0, 'amber', 'Local Time Machine snapshot.'),
  );
  window.__fake = F.installFakeBridge({
    home,
    sources: F.sampleSourceResults(home).map((r) => (r.source === 'snapshots' ? { ...r, items: snapshots } : r)),
    hold: ['install_update'],
    answers: {
      system_health: health,
      swap_info: { used_bytes: 3_650_000_000, total_bytes: 4_294_967_296 },
      check_update: {
        current: '1.0.7', latest: '1.0.8', newer: true, can_install: true,
        url: 'https://phish.example/', notes: `<img src=x onerror=alert(1)> ${hostile[0]}`,
      },
      system_assets: [
        { id: 'com_apple_MobileAsset_UAF_FM_GenerativeModels', name: 'Apple Intelligence models', bytes: 7_340_000_000, action: 'The on-device models behind Writing Tools and Image Playground. Turning Apple Intelligence off in System Settings removes them.' },
        { id: 'com_apple_MobileAsset_MacSoftwareUpdate', name: 'Downloaded macOS update', bytes: 3_120_000_000, action: 'A macOS update already downloaded and waiting. Installing it frees this space; macOS also clears it on its own.' },
        { id: `com_apple_MobileAsset_${hostile[0]}`, name: hostile[0], bytes: 420_000_000, action: 'Part of macOS. Quvel cannot remove it and neither can any other app.' },
        { id: 'com_apple_MobileAsset_SpotlightResources', name: 'Spotlight resources', bytes: 61_000_000, action: 'What Spotlight needs to search and suggest. Managed by macOS.' },
      ],
    },
  });
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`), true);
}

async function monitorFlow(page, url) {
  await page.goto(url);
  await heading(page, 'Scanning your Mac…');
  await fake(page, () => window.__fake.runScan());
  await heading(page, 'Overview');
  await page.getByText('Quvel 1.0.8 is available. You have 1.0.7.').waitFor();
  await fake(page, () =>
    window.__fake.emit('storage://breakdown', {
      photos: 61_000_000_000, documents: 48_000_000_000, caches_logs: 9_300_000_000,
      system_data: 72_000_000_000, apps_system: 182_450_795_648, free: 121_634_000_000, total: 494_384_795_648,
    }),
  );
  await page.getByText('Photos & videos').waitFor();
  await press(page, 'Boost performance');
  await page.getByText('Memory health').waitFor();
  // A few polls, so the trend lines have something to draw.
  await polled(page, 3).catch(async () => {
    problems.push(`the overview polled only ${await fake(page, () => window.__fake.count('system_health'))} times`);
  });
  await shot(page, '25-overview');
  await press(page, 'Free cached files');
  await page.getByText(/^Freed .* so far\./).waitFor();
  await page.getByRole('button', { name: 'Quit Safari' }).waitFor();
  await shot(page, '26-overview-boost');

  await navTo(page, 'System Data');
  await heading(page, 'System Data, decoded');
  await page.getByText('What macOS itself is storing').waitFor();
  await expectText(page, HOSTILE[0]);
  await shot(page, '27-system-data');
  await press(page, 'Show 1 smaller item');
  await page.getByText('Spotlight resources').waitFor();

  await page.getByRole('navigation').getByRole('button', { name: 'About' }).click();
  await heading(page, 'Quvel');
  await page.getByText('Quvel 1.0.8 is out').waitFor();
  await shot(page, '28-about');
  await press(page, 'Install');
  await fake(page, () => window.__fake.emit('update://progress', { received: 41_000_000, total: 96_000_000 }));
  await page.getByText('43%').first().waitFor();
  await shot(page, '29-update-downloading');
  await fake(page, () => window.__fake.release('install_update', '1.0.8'));
  await page.getByText('Quvel 1.0.8 is ready. Quit Quvel, then drag it onto Applications.').waitFor();

  await navTo(page, 'Tips & Info');
  await heading(page, 'Tips & Info');
  await shot(page, '30-tips');

  await shotInLight(page, 'Overview', 'Overview', '31-overview-light');
  await shotInLight(page, 'System Data', 'System Data, decoded', '41-system-data-light');

  // The smallest window, with dense figures: the donut's centre stays inside the ring and the
  // health notes keep to their lines.
  await navTo(page, 'Settings');
  await heading(page, 'Settings');
  await page.getByRole('switch', { name: 'Dense data mode' }).click();
  await page.setViewportSize({ width: 980, height: 660 });
  await navTo(page, 'Overview');
  await heading(page, 'Overview');
  await fake(page, () =>
    window.__fake.emit('storage://breakdown', {
      photos: 61_000_000_000, documents: 48_000_000_000, caches_logs: 9_300_000_000,
      system_data: 72_000_000_000, apps_system: 182_450_795_648, free: 121_634_000_000, total: 494_384_795_648,
    }),
  );
  await page.getByText('Photos & videos').waitFor();
  const fits = await page.evaluate(() => {
    const total = document.querySelector('[data-testid="donut-total"]');
    const notes = [...document.querySelectorAll('[data-testid="health-note"]')];
    const lines = notes.map((n) => Math.round(n.getBoundingClientRect().height / parseFloat(getComputedStyle(n).lineHeight)));
    return { width: total.getBoundingClientRect().width, text: total.textContent, lines };
  });
  if (fits.width > 88) problems.push(`the donut's centre "${fits.text}" is ${fits.width} wide, wider than the ring's hole`);
  if (Math.max(...fits.lines) > 2) problems.push(`a health note takes ${Math.max(...fits.lines)} lines at the smallest window`);
  await shot(page, '36-overview-small-dense');
  await page.setViewportSize(WINDOW);
  await navTo(page, 'Settings');
  await page.getByRole('switch', { name: 'Dense data mode' }).click();

  const pages = await fake(page, () => window.__fake.invocations('open_page').map((m) => m.args.name));
  if (pages.some((n) => n !== 'download')) problems.push(`the update notice opened ${pages.join(', ')}`);
  if ((await page.getByText('phish.example').count()) > 0) problems.push('the manifest’s address is shown');
  if ((await page.locator('img[src="x"]').count()) > 0) problems.push('a name became an image element');
  const violations = await page.evaluate(() => window.__violations);
  for (const v of violations) problems.push(`policy violation: ${v}`);
}

// The uninstaller, the health monitor and the settings screen, after the main road.
async function appsMonitorSettings(page) {
  await navTo(page, 'Uninstall apps');
  await heading(page, 'Select apps to remove');
  await fake(page, ([home, hostile]) => {
    const day = 86_400_000;
    // The sample's ages counted back from today, so the badges read as on a real Mac; Zoom
    // has no icon of its own and shows its letter.
    const ages = { Slack: 2 * day, Zoom: 40 * day };
    const apps = [
      ...window.QuvelFake.sampleApps(home).map((a) => ({ ...a, last_used_ms: a.name in ages ? Date.now() - ages[a.name] : a.last_used_ms })),
      { path: `/Applications/${hostile}.app`, name: hostile, bundle_id: '', size: 84_000_000, leftover_bytes: 0, last_used_ms: Date.now() - 400 * day },
    ];
    window.__fake.answer('app_icon', ({ bundle }) => (bundle.endsWith('/Zoom.app') ? '' : window.QuvelFake.TINY_PNG));
    for (const a of apps) window.__fake.emit('apps://item', a);
    window.__fake.emit('apps://item', apps[0]);
    window.__fake.emit('apps://done', null);
  }, [HOME, HOSTILE[0]]);
  const appRows = await page.getByTestId('app-row').count();
  if (appRows !== 4) problems.push(`the uninstaller lists ${appRows} apps, not 4`);
  await page.getByRole('checkbox', { name: 'Zoom' }).click();
  const slack = page.getByTestId('app-row').filter({ has: page.getByRole('checkbox', { name: 'Slack' }) });
  await slack.hover();
  await slack.getByRole('button', { name: '▾ Details' }).click();
  await page.getByTestId('leftover-row').nth(1).click();
  await page.getByText('Will move to Trash').waitFor();
  await shot(page, '22-uninstall');
  await slack.getByRole('button', { name: 'Uninstall', exact: true }).click();
  await page.getByRole('dialog').getByRole('heading', { name: 'Uninstall Slack?' }).waitFor();
  await press(page.getByRole('dialog'), 'Cancel');
  // Measured again and nothing found: the screen says so instead of staying blank.
  await press(page, '↻ Refresh');
  await fake(page, () => window.__fake.emit('apps://done', null));
  await page.getByText('No apps to remove').waitFor();
  await shot(page, '37-uninstall-none');

  await navTo(page, 'Monitor System Health');
  await heading(page, 'Monitor system health');
  await page.getByTestId('process-row').first().waitFor();
  await polled(page, (await fake(page, () => window.__fake.count('system_health'))) + 1); // for the trend lines
  await shot(page, '23-health-monitor');
  await page.getByRole('button', { name: 'Quit Safari' }).click();
  const quit = await fake(page, () => window.__fake.lastArgs('quit_app'));
  if (quit?.pid !== 611) problems.push(`Quit sent ${JSON.stringify(quit)}`);

  await navTo(page, 'Settings');
  await heading(page, 'Settings');
  await press(page, '30 days');
  await press(page, 'Check now');
  await page.getByText('is the current version.', { exact: false }).waitFor();
  const saved = await fake(page, () => window.__fake.settings.auto_empty_days);
  if (saved !== 30) problems.push(`the settings saved auto_empty_days ${saved}`);
  await shot(page, '24-settings');
  await shotInLight(page, 'Settings', 'Settings', '42-settings-light');
}

// The menu-bar panel's page at its window's size, through a quick clean.
async function panelView(context, url, fakeSource) {
  const page = await context.newPage();
  await page.setViewportSize({ width: 340, height: 580 });
  page.on('pageerror', (e) => problems.push(`panel page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.location()?.url?.endsWith('/favicon.ico')) problems.push(`panel console: ${m.text()}`);
  });
  await page.addInitScript({ content: `${fakeSource}\nwindow.QuvelFake = QuvelFake;` });
  await page.addInitScript(installFake, { home: HOME, hostile: HOSTILE, finder: FINDER });
  await page.goto(new URL("index.html?panel=1", url).href);
  await page.getByText('Using the most memory').waitFor();
  await page.getByText('Slack').waitFor();
  await settled(page);
  const shotAs = async (name) => {
    const file = join(SHOTS, `${name}.png`);
    await atFullHeight(page, name, async () => {
      await page.screenshot({ path: file, animations: 'disabled' });
      await checkAccessibility(page, name);
    });
    saved.push(file);
  };
  await shotAs('32-panel');
  await press(page, 'Quick Clean');
  await fake(page, () => {
    window.__fake.emit('clean://progress', {
      path: '/Users/ann/Library/Caches/Google', name: 'Google', size: 845_000_000, verb: 'freed', detail: '',
      freed_bytes: 845_000_000, trashed_bytes: 0, done: 2, total: 5, job: window.__fake.lastJob,
    });
  });
  await page.getByText('Cleaning… 2/5').waitFor();
  await shotAs('33-panel-cleaning');
  await fake(page, () =>
    window.__fake.emit('clean://done', { freed_bytes: 2_085_000_000, trashed_bytes: 0, skipped: [], job: window.__fake.lastJob }),
  );
  await page.getByText('Done: 2.1 GB freed · 0 B to Trash').waitFor();
  // No app running from the Applications folders: the list says so.
  await fake(page, () => {
    window.__fake.answer('mem_stats', { pressure: 'normal', mem_used_pct: 48, cpu_pct: 9, top_apps: [] });
    window.__fake.emit('panel://opened', null);
  });
  await page.getByText('No app from your Applications folders is running.').waitFor();
  await shotAs('38-panel-no-apps');
  const violations = await page.evaluate(() => window.__violations);
  for (const v of violations) problems.push(`panel policy violation: ${v}`);
  await page.close();
}

// The policy must really be in force: an inline script is refused and
// reported, so a clean run above means something.
async function checkPolicyHolds(page) {
  const seen = problems.length;
  const ran = await page.evaluate(async (limit) => {
    const before = window.__violations.length;
    // The report comes as an event of its own, after the refusal; one that never comes is waited
    // for as long as any step.
    const reported = new Promise((resolve) => {
      document.addEventListener('securitypolicyviolation', resolve, { once: true });
      setTimeout(resolve, limit);
    });
    const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true;';
    document.body.appendChild(s);
    await reported;
    return { ran: window.__inlineRan === true, reported: window.__violations.length - before };
  }, STEP_MS);
  if (ran.ran || ran.reported !== 1) problems.push(`the content-security policy is not in force: ${JSON.stringify(ran)}`);
  // The refused script is reported on the console too; that one is expected.
  for (let i = problems.length - 1; i >= seen; i--) {
    if (/^console: .*Content Security Policy/.test(problems[i]) && /script/.test(problems[i])) problems.splice(i, 1);
  }
}

const deadline = setTimeout(() => {
  console.error(`browser test: not finished within ${DEADLINE_MS / 1000} s, ${waitingFor()}`);
  process.exit(1);
}, DEADLINE_MS);

main()
  .then(() => {
    clearTimeout(deadline);
    for (const f of saved) console.log(`screenshot ${f}`);
    if (problems.length) {
      console.error(`browser test failed:\n  ${problems.join('\n  ')}`);
      process.exit(1);
    }
    console.log(`browser test passed: ${saved.length} screens`);
  })
  .catch((e) => {
    clearTimeout(deadline);
    console.error(`browser test failed: ${e?.stack ?? e}`);
    if (problems.length) console.error(`  ${problems.join('\n  ')}`);
    process.exit(1);
  });
