// The browser run: the built page in a real browser under the program's
// content-security policy, on the fake bridge. The main road, from onboarding
// through the scan and the review to a clean and its summary, is walked here;
// past it the same page goes on to the Trash, History, AI models and the
// storage tools (afterSummary.mjs), the uninstaller, the health monitor and the
// settings (appsMonitorSettings.mjs); a second page shows the overview, System
// Data, the update notice, About and Tips (monitor.mjs), a third the menu-bar
// panel through a quick clean (panel.mjs). The journeys hold the order of
// things and what the page sends; they take no screenshots. Then every screen
// is shown in every state its folder names (states.mjs): a full-page
// screenshot of each, `<screen>-<state>.png`, and the axe-core rule suite in
// both appearances, laid out tall enough that none of its regions scrolls (any
// critical or serious violation fails the run). Fails on any policy violation,
// console error, page error, alert or outside request.
//
// Run with `npm run test:browser` (it builds the page and the fake first).
// QUVEL_SCREENSHOT_DIR names the folder for the screenshots (default
// ui/test-results/screens).
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { afterSummary } from './afterSummary.mjs';
import { appsMonitorSettings } from './appsMonitorSettings.mjs';
import { installMonitorFake, monitorFlow } from './monitor.mjs';
import {
  BROWSER_ARGS,
  CHROMIUM,
  SHOTS,
  STEP_MS,
  UI,
  WINDOW,
  expectText,
  fake,
  heading,
  press,
  problems,
  saved,
  trackPage,
  waitingFor,
  watch,
} from './page.mjs';
import { panelView } from './panel.mjs';
import { serve } from './server.mjs';
import { BY_ROOT, DEFAULT_HOME, HOSTILE_NAMES } from '../src/testing/fakeData.js';
import { loadStates, statesRun } from './states.mjs';

// The whole run, a last guard at over four times its time on an idle machine (about 150 s),
// so a machine four times busier than its cores still finishes.
const DEADLINE_MS = 660_000;

const HOME = DEFAULT_HOME;
const HOSTILE = HOSTILE_NAMES;
// The sentence of a Trash item only Finder can remove.
const FINDER = BY_ROOT;

// Runs in the page before its own script: installs the fake with this run's
// records, the fake's hostile home. Self-contained, since it is sent as source text.
function installFake({ home, hostile }) {
  const F = window.QuvelFake;
  const systemOwned = new Set([`${home}/.Trash/${hostile[1]}`]);
  window.__fake = F.installFakeBridge({
    home,
    fullDiskAccess: false,
    sources: F.hostileSources(home),
    answers: {
      list_trash: F.hostileTrash(home),
      read_history: F.hostileHistory(home),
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

// The page the program ships carries none of the test records the screens' states are made of.
function expectNoTestRecords() {
  const assets = join(UI, 'dist', 'assets');
  for (const name of readdirSync(assets).filter((n) => n.endsWith('.js'))) {
    if (readFileSync(join(assets, name), 'utf8').includes(HOME)) problems.push(`the page's ${name} carries the fake's records (${HOME})`);
  }
}

async function main() {
  mkdirSync(SHOTS, { recursive: true });
  expectNoTestRecords();
  const screens = await loadStates();
  const site = await serve(join(UI, 'dist'));
  const profile = mkdtempSync(join(tmpdir(), 'quvel-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      viewport: WINDOW,
      args: [...BROWSER_ARGS],
    });
    context.setDefaultTimeout(STEP_MS);
    const page = context.pages()[0] ?? (await context.newPage());
    trackPage(page);
    watch(page, site);
    // Init scripts may run in a scope of their own: publish the fake on window.
    const fakeSource = readFileSync(join(UI, 'testing-dist', 'fake-bridge.js'), 'utf8');
    const options = { home: HOME, hostile: HOSTILE, finder: FINDER };
    await page.addInitScript({ content: `${fakeSource}\nwindow.QuvelFake = QuvelFake;` });
    await page.addInitScript(installFake, options);

    await mainRoad(page, site.url);
    await afterSummary(page, options);
    await appsMonitorSettings(page, options);
    await checkPolicyHolds(page);

    const monitor = await context.newPage();
    watch(monitor, site);
    await monitor.addInitScript({ content: `${fakeSource}\nwindow.QuvelFake = QuvelFake;` });
    await monitor.addInitScript(installMonitorFake, { home: HOME, hostile: HOSTILE });
    await monitorFlow(monitor, site.url, options);
    await panelView(context, site.url, { fakeSource, install: installFake, options });
    await statesRun({ site, fakeSource, screens });
  } finally {
    await context?.close().catch(() => {});
    await site.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

async function mainRoad(page, url) {
  await page.goto(url);
  await heading(page, 'Welcome to Quvel');
  await press(page, 'Get started');
  await heading(page, 'Give Quvel Full Disk Access');

  await press(page, 'Grant Access & scan');
  await heading(page, 'Full Disk Access is off');
  // The help that shows after a while on this screen.
  await page.getByRole('note').waitFor();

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

  await press(page, 'Quvel selected');
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Empty Trash too?' }).waitFor();
  // Escape closes it and nothing is sent; with one Trash item unticked it no longer empties the Trash.
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  if ((await fake(page, () => window.__fake.count('start_clean'))) !== 0) problems.push('Escape sent the clean');
  await page.getByRole('checkbox', { name: 'Screen Recording.mov' }).click();
  await press(page, 'Quvel selected');
  await dialog.getByRole('heading', { name: 'Delete 2 Trash items too?' }).waitFor();
  await expectText(page, 'The other 1 item stays in the Trash.');
  await press(dialog, 'Delete 2 items');
  await page.getByText('Purging safe space…').waitFor();
  const sent = await fake(page, () => window.__fake.lastArgs('start_clean'));
  if (sent.trashConfirmed !== true) problems.push('the clean was not sent with the confirmation');
  const skip = {
    [`${HOME}/.Trash/${HOSTILE[1]}`]: FINDER,
    [`${HOME}/Downloads/${HOSTILE[0]}`]: `Refused: ${HOME}/Downloads/${HOSTILE[0]} is protected`,
  };
  await fake(page, ([s]) => window.__reportClean(0, 8, s), [skip]);
  await fake(page, ([s]) => window.__reportClean(8, 1000, s), [skip]);
  await page.getByRole('heading', { name: /^All done, / }).waitFor();
  await page.getByRole('button', { name: 'Remove with password…' }).waitFor();
  await expectText(page, HOSTILE[0]);
  await press(page, 'Remove with password…');
  await page.getByRole('dialog').getByRole('heading', { name: 'Remove 1 item as an administrator?' }).waitFor();
  await press(page.getByRole('dialog'), 'Cancel');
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
    console.log(`browser test passed: ${saved.length} states`);
  })
  .catch((e) => {
    clearTimeout(deadline);
    console.error(`browser test failed: ${e?.stack ?? e}`);
    if (problems.length) console.error(`  ${problems.join('\n  ')}`);
    process.exit(1);
  });
