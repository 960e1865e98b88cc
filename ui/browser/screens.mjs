// The browser run: the built page in a real browser under the program's
// content-security policy, on the fake bridge. The main road, from onboarding
// through the scan and the review to a clean and its summary, is walked here;
// past it the same page goes on to the Trash, History, AI models and the
// storage tools (afterSummary.mjs), the uninstaller, the health monitor and the
// settings (appsMonitorSettings.mjs); a second page shows the overview, System
// Data, the update notice, About and Tips (monitor.mjs), a third the menu-bar
// panel through a quick clean (panel.mjs). Then every screen is shown in every
// state its folder names (states.mjs, from the screen table). Fails on any
// policy violation, console error, page error, alert or outside request, and
// saves a full-page screenshot of each screen shown; every one of them also
// passes the axe-core rule suite in both appearances, laid out tall enough that
// none of its regions scrolls: any critical or serious violation fails the run.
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
  shot,
  trackPage,
  waitingFor,
  watch,
} from './page.mjs';
import { panelView } from './panel.mjs';
import { serve } from './server.mjs';
import { loadStates, statesRun } from './states.mjs';

// The whole run, a last guard at over four times its time on an idle machine (about 150 s),
// so a machine four times busier than its cores still finishes.
const DEADLINE_MS = 660_000;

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
