// The overview, System Data, About and Tips in the real program on a fixture home, with the
// native side's own answers: live health figures, the disk donut from a real breakdown, the
// one-click clean with its "Empty Trash too?" question (checked on disk), the scan regrouped on
// System Data, the version on About, and Tips leading home. No screen may fall into the error
// boundary, and no command they ask may be refused but the update check of an offline run.
// Screenshots of each screen land in the screens folder.
//
//   node overview.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { ERROR_BOUNDARY, INVOKE, OBSERVE, OBSERVED, SHOWN_BYTES, button, byText, nav, observed, startDriver, waitFor } from './driver.mjs';
import { content, exists, fixtureRun, offered, scanObserved, untick } from './fixture.mjs';

const { program, out, h, home, step, at, layOut, plant, writeSettings, runShowingFailure } = fixtureRun('overview');

// Green places the one-click clean takes, the Trash item it empties once confirmed, and what
// it must leave alone (red, amber, the user's own files).
const GREEN = [
  { item: 'Library/Caches/com.example.browser', files: [['Library/Caches/com.example.browser/Cache.db', 800_000]] },
  { item: 'Library/Logs/ExampleApp', files: [['Library/Logs/ExampleApp/app.log', 50_000]] },
];
const TRASH = { item: '.Trash/old-report.pdf', files: [['.Trash/old-report.pdf', 120_000]] };
const KEPT = [
  { item: 'Documents/thesis.txt', files: [['Documents/thesis.txt', 30_000]] },
  { item: 'Pictures/holiday.jpg', files: [['Pictures/holiday.jpg', 200_000]] },
  { item: 'Library/Mail', files: [['Library/Mail/V10/INBOX.mbox/Messages/1.emlx', 40_000]] },
  { item: 'Projects/site/node_modules', files: [['Projects/site/node_modules/react/index.js', 300_000], ['Projects/site/package.json', 200]] },
];
const ALL = [...GREEN, TRASH, ...KEPT];
const PLANTED = new Set([...GREEN, TRASH].map((e) => at(e.item)));

function buildHome() {
  layOut();
  for (const entry of ALL) plant(entry.files);
  // The Trash joins the one-click clean (automatic emptying off).
  writeSettings();
}

// The text of every element with a test id, as the page holds it.
const TEXTS = `
  const [id, done] = arguments;
  done([...document.querySelectorAll(\`[data-testid="\${id}"]\`)].map((e) => e.textContent));`;

// What these screens ask the native side, each with no arguments, as the page sends them
// (the breakdown's start shows in its event).
const ASKED = ['system_health', 'device_info', 'swap_info', 'get_settings', 'disk_stats', 'system_assets'];

let session;
async function main() {
  buildHome();
  const driver = await startDriver(h);
  session = await driver.newSession(program);
  const shown = (counts) => session.run(SHOWN_BYTES, [counts]);
  const invoke = async (cmd) => {
    const answer = await session.run(INVOKE, [cmd]);
    assert.ok('resolved' in answer, `${cmd} answers: ${JSON.stringify(answer)}`);
    return answer.resolved;
  };
  const textOf = async (xpath) => session.text(await session.one(xpath));
  const testid = (id) => `//*[@data-testid=${JSON.stringify(id)}]`;
  const noBoundary = async (where) =>
    assert.deepEqual(await session.findAll(ERROR_BOUNDARY), [], `${where} shows no error boundary`);

  let found;
  await step('the scan ends on the overview and finds the planted places', async () => {
    const scan = await scanObserved(session, ['storage://breakdown']);
    found = offered(scan);
    for (const full of PLANTED) assert.ok(found.some((i) => i.path === full && i.tier === 'green'), `the scan found ${full}, green`);
  });

  await step('the overview shows live health figures, the donut from the breakdown and the Mac', async () => {
    await waitFor(async () => (await textOf(`${testid('health-net')}${testid('health-value')}`)) !== 'Idle', 15000, 'a health answer');
    const health = await invoke('system_health');
    assert.ok(Number.isFinite(health.cpu_pct) && Number.isFinite(health.mem_used_pct), JSON.stringify(health));
    assert.match(await textOf(`${testid('health-cpu')}${testid('health-value')}`), /^(Light|Moderate|Busy)$/);
    assert.match(await textOf(`${testid('health-mem')}${testid('health-value')}`), /^\d+%$/);
    assert.match(await textOf(`${testid('health-pressure')}${testid('health-value')}`), /^(Normal|Elevated|High)$/);
    assert.match(await textOf(`${testid('health-net')}${testid('health-value')}`), / (B|KB|MB|GB)\/s$/);
    // The trend lines draw from the second poll on.
    await waitFor(async () => (await session.findAll(`${testid('health-cpu')}//*[@data-testid="sparkline"]`)).length === 1, 10000, 'a trend line');

    const breakdown = await waitFor(async () => (await session.run(OBSERVED, ['storage://breakdown']))?.['storage://breakdown']?.[0], 120000, 'the breakdown');
    const disk = await invoke('disk_stats');
    assert.equal(breakdown.total, disk.total_bytes);
    const names = [
      ['macOS & apps', breakdown.apps_system], ['Photos & videos', breakdown.photos], ['Documents & data', breakdown.documents],
      ['System Data', breakdown.system_data], ['Caches & logs', breakdown.caches_logs], ['Free', breakdown.free],
    ].filter(([, bytes]) => bytes > 0);
    const sizes = await shown(names.map(([, bytes]) => bytes));
    assert.ok(breakdown.photos >= 200_000 && breakdown.documents >= 30_000, JSON.stringify(breakdown));
    // What the legend holds, read from the page: the driver leaves out text cut with an ellipsis.
    const legend = await waitFor(async () => {
      const rows = await session.run(TEXTS, ['legend-row']);
      return rows.length === names.length ? rows : null;
    }, 10000, 'the breakdown in the legend');
    // The free space moves while anything else writes to the disk (a build beside the test
    // run): the page's figure, asked after the scan, may differ from the breakdown's by a little.
    const FREE_SLACK = 2e9;
    const nearFree = new Set(await shown(Array.from({ length: 41 }, (_, i) => Math.max(0, disk.free_bytes - FREE_SLACK + i * 1e8))));
    const freeRow = names.findIndex(([name]) => name === 'Free');
    assert.ok(freeRow >= 0 && nearFree.has(legend[freeRow].slice('Free'.length)), `the free space shown, ${legend[freeRow]}, is the disk's`);
    assert.deepEqual(legend.filter((_, i) => i !== freeRow), names.map(([name], i) => `${name}${sizes[i]}`).filter((_, i) => i !== freeRow));
    const [total] = await shown([disk.total_bytes]);
    assert.equal(await textOf(testid('donut-total')), total);

    const device = await invoke('device_info');
    assert.equal(device.app_version, '1.0.7');
    assert.deepEqual(await session.run(TEXTS, ['about-row']),
      [['macOS', 'macos'], ['Chip', 'chip'], ['Memory', 'memory'], ['Model', 'model'], ['Serial', 'serial']].map(([label, k]) => `${label}${device[k] || '—'}`));

    await session.click(button('Boost performance'));
    await session.waitFor(byText('Memory health'));
    await session.waitFor(`//*[contains(normalize-space(.), " of RAM in use · ") and not(*)]`);
    await noBoundary('the overview');
    await session.screenshot(path.join(out, 'e2e-overview.png'));
    await session.click(button('Hide boost options'));
  });

  await step('"Clean now" asks "Empty Trash too?", cleans the green places and the Trash, and says so', async () => {
    // Only the planted places: the toolkit's own caches in ~/.cache stay to this run.
    await session.click(nav('Review list'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    await untick(session, found.filter((i) => i.tier === 'green' && !PLANTED.has(i.path)).map((i) => i.name));
    await session.click(nav('Overview'));
    const sum = found.filter((i) => PLANTED.has(i.path)).reduce((total, i) => total + i.size, 0);
    const [amount] = await shown([sum]);
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
    await session.click(button(`Clean now · ${amount} of disk`));
    const dialog = '//*[@role="dialog"]';
    await session.waitFor(`${dialog}[.//h2[normalize-space(.)="Empty Trash too?"]]`, 10000);
    await session.screenshot(path.join(out, 'e2e-overview-empty-trash.png'));
    await session.click(`${dialog}//button[normalize-space(.)="Empty Trash"]`);
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 120000);
    const clean = await observed(session, 'clean://done', 10000, "the clean's end");
    const [summary] = clean['clean://done'];
    assert.deepEqual(clean['clean://progress'].map((p) => p.path).sort(), [...PLANTED].sort());
    assert.deepEqual(summary.skipped, []);
    assert.equal(summary.freed_bytes, sum);
    await session.click(button('Done'));
    await session.waitFor(button('↻ Scan again'));
    // The Trash item went for good: the notice does not call it a cache that rebuilds.
    const permanent = clean['clean://progress'].find((p) => p.path === at(TRASH.item)).size;
    const [freed, deleted] = await shown([summary.freed_bytes, permanent]);
    assert.match(await textOf(testid('status-line')), /^You now have \S+ (B|KB|MB|GB) free\. Scan again whenever you want to see what has built up since\.$/);
    assert.equal(await textOf(testid('recent-clean')), `Freed ${freed} just now. ${deleted} of it was deleted permanently and does not come back.`);
    await noBoundary('the overview after its clean');
    await session.screenshot(path.join(out, 'e2e-overview-cleaned.png'));
  });

  await step('on disk: the green places and the Trash item gone, everything else untouched', async () => {
    for (const entry of [...GREEN, TRASH]) assert.equal(exists(at(entry.item)), false, `${entry.item} left its place`);
    for (const entry of KEPT) {
      for (const [relative, bytes] of entry.files) {
        assert.ok(content(relative, bytes).equals(fs.readFileSync(at(relative))), `${relative} is untouched`);
      }
    }
    for (const folder of ['Library/Caches', 'Library/Logs', '.Trash']) assert.ok(exists(at(folder)), `${folder} itself stays`);
  });

  await step('System Data regroups what is left, names the Mac, and opens the review at the kept data', async () => {
    await session.click(nav('System Data'));
    await session.waitFor(byText('System Data, decoded', 'h1'));
    const device = await invoke('device_info');
    // What the Mac did not tell is left out, with its separator.
    const line = [device.macos ? `macOS ${device.macos}` : '', device.model].filter(Boolean).join(' · ');
    await waitFor(async () => (await session.run(TEXTS, ['device-line']))[0] === line, 10000, `the device line "${line}"`);
    const protectedBytes = found.filter((i) => i.category === 'protected').reduce((total, i) => total + i.size, 0);
    const figures = await Promise.all((await session.findAll(testid('figure-value'))).map((f) => session.text(f)));
    const [offLimits] = await shown([protectedBytes]);
    assert.equal(figures.length, 4);
    assert.equal(figures[3], offLimits);
    assert.ok((await invoke('system_assets')).every((a) => a.bytes > 0));
    await noBoundary('System Data');
    await session.screenshot(path.join(out, 'e2e-system-data.png'));
    await session.click('//button[@aria-label="Review Real data, keep"]');
    await session.waitFor(byText('Review what gets removed', 'h1'));
    await noBoundary('the review');
  });

  await step('About names the version; Tips leads back to the overview', async () => {
    await session.click('//nav//button[normalize-space(.)="About"]');
    await session.waitFor(byText('Quvel', 'h1'));
    await waitFor(async () => (await textOf(testid('about-version'))) === 'Version 1.0.7 · universal binary', 10000, 'the version');
    assert.match(await textOf(testid('update-pill')), /^(Up to date|Universal build|Quvel .+ is out)$/);
    await noBoundary('About');
    await session.screenshot(path.join(out, 'e2e-about.png'));

    await session.click(nav('Tips & Info'));
    await session.waitFor(byText('Tips & Info', 'h1'));
    assert.equal((await session.findAll(testid('tip'))).length, 11);
    await noBoundary('Tips');
    await session.screenshot(path.join(out, 'e2e-tips.png'));
    await session.click(button('Run a Smart Scan →'));
    await session.waitFor(button('↻ Scan again'));
  });

  await step('no command these screens ask is refused; the update check of an offline run may be', async () => {
    for (const cmd of ASKED) await invoke(cmd);
    const update = await session.run(INVOKE, ['check_update']);
    if ('rejected' in update) assert.match(update.rejected, /^(Could not reach .+\. Check your connection\.|The update check failed \(\d+\)\.|.+ sent something this version could not read\.)$/);
    else assert.equal(update.resolved.current, '1.0.7');
  });

  await session.end();
  await driver.stop();
  // The web processes still write their storage below the home as they end.
  await waitFor(() => h.processesOfHome().length === 0, 20000, "the program's processes to end");
}

await runShowingFailure(main, () => session);
