// The uninstaller, the settings screen, the health monitor and the menu-bar panel in the real
// program on a fixture home: an app known by its Info list's identifier, shown with its icon
// and uninstalled with its leftovers (one found by that identifier, one unticked), a protection
// switched off behind its confirmation and a delay chosen, a busy app of the fixture quit from
// the process table, and the panel opened by a real click on the menu-bar icon, where a quick
// clean runs. Each screen must show without its error boundary and without a refused command;
// what was removed is checked on disk together with what must stay. Screenshots land in the
// screens folder.
//
//   node apps_health.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import {
  ERROR_BOUNDARY,
  OBSERVE,
  REFUSED,
  WATCH_REFUSALS,
  button,
  byRole,
  byText,
  nav,
  observed,
  startDriver,
  waitFor,
  xpathText,
} from './driver.mjs';
import { exists, fixtureRun, scanFromOnboarding } from './fixture.mjs';

const { program, out, h, home, step, at, layOut, put, writeSettings, runShowingFailure } = fixtureRun('apps');

// The app to uninstall, its leftovers (the Logs one stays unticked; the Preferences one is
// found by the identifier its Info list names), and what must stay.
const NOTELY = 'Applications/Notely.app';
const NOTELY_ID = 'com.example.notely';
const LEFTOVERS = [
  'Library/Application Support/Notely',
  'Library/Caches/Notely',
  'Library/Logs/Notely',
  `Library/Preferences/${NOTELY_ID}.plist`,
];
const KEEPER = 'Applications/Keeper.app';
// An app installed elsewhere and linked into Applications: uninstalling it must not tell of
// an uninstall while the app stays.
const LINKED = 'Applications/Linked.app';
const LINKED_TO = 'Tools/Linked.app';
// Green for the quick clean; everything under Documents is the user's.
const CACHE = 'Library/Caches/com.example.reader';
const UNTOUCHED = ['Documents/notes.txt', `${KEEPER}/Contents/MacOS/Keeper`, 'Library/Logs/Notely/run.log'];
// A busy app of the fixture's own, for the process table's Quit, and an idle one that stays
// for the panel's list.
const BUSY = 'Applications/Busy.app/Contents/MacOS/Busy';
const IDLE = 'Applications/Idle.app/Contents/MacOS/Idle';

const write = (relative, bytes) => put(relative, Buffer.alloc(bytes, relative.length % 251));

// An app bundle whose Info list names its executable and the settings given.
function appBundle(relative, bytes, settings = {}) {
  const stem = path.basename(relative, '.app');
  fs.mkdirSync(at(`${relative}/Contents/MacOS`), { recursive: true });
  const entries = { CFBundleExecutable: stem, ...settings };
  const keys = Object.entries(entries).map(([key, value]) => `\t<key>${key}</key>\n\t<string>${value}</string>\n`);
  fs.writeFileSync(
    at(`${relative}/Contents/Info.plist`),
    `<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n${keys.join('')}</dict>\n</plist>\n`,
  );
  write(`${relative}/Contents/MacOS/${stem}`, bytes);
}

// An icon file as macOS writes it, holding one 128-pixel PNG drawn by ImageMagick.
function iconFile(relative) {
  const png = execFileSync('/usr/bin/convert', ['-size', '128x128', 'xc:#ff9500', 'png:-']);
  const entry = Buffer.alloc(8);
  entry.write('ic07', 0, 'latin1');
  entry.writeUInt32BE(png.length + 8, 4);
  const heading = Buffer.alloc(8);
  heading.write('icns', 0, 'latin1');
  heading.writeUInt32BE(png.length + 16, 4);
  put(relative, Buffer.concat([heading, entry, png]));
}

function buildHome() {
  layOut();
  appBundle(NOTELY, 300_000, { CFBundleIdentifier: NOTELY_ID, CFBundleIconFile: 'AppIcon' });
  iconFile(`${NOTELY}/Contents/Resources/AppIcon.icns`);
  appBundle(KEEPER, 120_000);
  appBundle(LINKED_TO, 3_000_000);
  fs.symlinkSync(at(LINKED_TO), at(LINKED));
  write('Library/Application Support/Notely/notes.db', 400_000);
  write(LEFTOVERS[3], 2_000);
  write('Library/Caches/Notely/cache.bin', 200_000);
  write('Library/Logs/Notely/run.log', 30_000);
  write(`${CACHE}/blob`, 500_000);
  write('Documents/notes.txt', 20_000);
  fs.mkdirSync(path.dirname(at(BUSY)), { recursive: true });
  fs.copyFileSync('/usr/bin/yes', at(BUSY));
  fs.chmodSync(at(BUSY), 0o755);
  fs.mkdirSync(path.dirname(at(IDLE)), { recursive: true });
  fs.copyFileSync('/usr/bin/sleep', at(IDLE));
  fs.chmodSync(at(IDLE), 0o755);
  return writeSettings();
}

let session;
let busy;
async function main() {
  const dataFolder = buildHome();
  const settingsFile = path.join(dataFolder, 'settings.json');
  const stored = () => JSON.parse(fs.readFileSync(settingsFile, 'utf8'));
  // The tray host first, so the program's icon has somewhere to go: at the screen's top right,
  // as the menu-bar icons are on a Mac, where the panel must move left to stand on the screen.
  h.start('/usr/bin/trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '32', '--transparent', 'false']);
  busy = spawn(at(BUSY), [], { env: h.env, stdio: 'ignore', detached: true });
  h.start(at(IDLE), ['600']);

  const driver = await startDriver(h);
  session = await driver.newSession(program);
  const alert = (verb) => driver.wd(verb === 'text' ? 'GET' : 'POST', `/session/${session.id}/alert/${verb}`, verb === 'text' ? undefined : {});
  const screenIsSound = async (title) => {
    await session.waitFor(byText(title, 'h1'));
    assert.deepEqual(await session.findAll(ERROR_BOUNDARY), [], `${title} shows its error boundary`);
    assert.deepEqual(await session.run(REFUSED), [], `a command of ${title} was refused`);
  };

  await step('the window starts and scans the fixture home', async () => {
    await scanFromOnboarding(session);
    assert.equal(await session.run(WATCH_REFUSALS), true, 'the refusals can be recorded');
  });

  const notely = `//*[@data-testid="app-row"][.//*[@role="checkbox" and @aria-label="Notely"]]`;
  await step('the uninstaller shows the app with its icon and moves it with the three leftovers left ticked', async () => {
    await session.click(nav('Uninstall apps'));
    await screenIsSound('Select apps to remove');
    await session.waitFor(byRole('checkbox', 'Keeper'), 30000);
    const icon = await session.waitFor(`${notely}//img[starts-with(@src, "data:image/png;base64,")]`, 10000);
    assert.ok(icon, "Notely's icon is drawn");
    await session.click(`${notely}//*[@role="checkbox" and @aria-label="Notely"]`);
    await session.click(`${notely}//button[normalize-space(.)="▾ Details"]`);
    const lines = await waitFor(async () => {
      const found = await session.findAll(`${notely}//*[@data-testid="leftover-row"]`);
      return found.length === 4 ? found : null;
    }, 10000, "Notely's four leftovers");
    const logs = `${notely}//*[@data-testid="leftover-row"]//*[@role="checkbox" and @aria-label="~/Library/Logs/Notely"]`;
    assert.ok((await session.text(lines[2])).startsWith('Logs'));
    await session.click(logs);
    await waitFor(async () => (await session.attribute(await session.one(logs), 'aria-checked')) === 'false', 5000, 'the unticked leftover');
    await session.screenshot(path.join(out, 'e2e-apps-uninstall.png'));
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
    await session.click(`${notely}//button[normalize-space(.)="Uninstall"]`);
    const dialog = await session.waitFor('//*[@role="dialog"]');
    assert.ok((await session.text(dialog)).includes('Notely and 3 checked leftovers'));
    await session.click('//*[@role="dialog"]//button[normalize-space(.)="Uninstall"]');
    const done = await observed(session, 'clean://done', 60000, "the uninstall's end");
    assert.deepEqual(done['clean://done'][0].skipped, []);
    assert.deepEqual(
      done['clean://progress'].map((p) => path.relative(home, p.path)),
      [NOTELY, LEFTOVERS[0], LEFTOVERS[1], LEFTOVERS[3]],
    );
    for (const gone of [NOTELY, LEFTOVERS[0], LEFTOVERS[1], LEFTOVERS[3]]) assert.equal(exists(at(gone)), false, `${gone} left its place`);
    const trashed = fs.readdirSync(at('.Trash'));
    assert.equal(trashed.length, 4, `the Trash holds ${trashed.join(', ')}`);
    assert.ok(trashed.includes('Notely.app') && trashed.includes(`${NOTELY_ID}.plist`));
    for (const kept of UNTOUCHED) assert.ok(exists(at(kept)), `${kept} stays`);
    await session.click(button('Done'));
    await screenIsSound('Select apps to remove');
    await session.waitFor(byRole('checkbox', 'Keeper'), 30000);
    assert.deepEqual(await session.findAll(byRole('checkbox', 'Notely')), []);
  });

  await step('an app that is only a link says so and where the app lies, its details say why nothing goes, and it offers no uninstall', async () => {
    const linked = `//*[@data-testid="app-row"][.//*[@role="checkbox" and @aria-label="Linked"]]`;
    await session.waitFor(linked, 30000);
    const line = `Only a link to the app at ~/${LINKED_TO}, which stays there`;
    await session.waitFor(`${linked}//*[@data-testid="app-leftovers" and normalize-space(.)=${xpathText(line)}]`, 10000);
    assert.equal((await session.findAll(`${linked}//button[not(@disabled)]`)).length, 1, 'no Uninstall');
    await session.click(`${linked}//button[normalize-space(.)="▾ Details"]`);
    const why = `Nothing gets removed: this is only a link to the app at ~/${LINKED_TO}, which keeps its leftovers there.`;
    await session.waitFor(`${linked}//*[@data-testid="leftover-details" and normalize-space(.)=${xpathText(why)}]`, 10000);
    const tick = `${linked}//*[@role="checkbox" and @aria-label="Linked"]`;
    assert.equal(await session.attribute(await session.one(tick), 'aria-disabled'), 'true');
    await session.click(tick);
    assert.equal(await session.attribute(await session.one(tick), 'aria-checked'), 'false');
    assert.deepEqual(await session.findAll('//*[@data-testid="uninstall-bar"]'), [], 'nothing to uninstall');
    await session.screenshot(path.join(out, 'e2e-apps-uninstall-link.png'));
    assert.equal(fs.lstatSync(at(LINKED)).isSymbolicLink(), true, 'the link stays');
    assert.ok(exists(at(`${LINKED_TO}/Contents/MacOS/Linked`)), 'the app stays where it lies');
    assert.equal(fs.readdirSync(at('.Trash')).length, 4, 'nothing more went to the Trash');
    await screenIsSound('Select apps to remove');
  });

  await step('after a new scan the overview names what Quvel moved to the Trash as Trash items, not as caches', async () => {
    await session.click(nav('Overview'));
    await session.click(button('↻ Scan again'));
    await session.waitFor(button('Review every item first →'), 120000);
    await session.waitFor('//*[@data-testid="scan-pill" and starts-with(normalize-space(.), "Scan complete")]', 120000);
    const line = await waitFor(async () => {
      const text = await session.text(await session.one('//*[@data-testid="status-line"]'));
      return text.includes('already in the Trash') ? text : null;
    }, 15000, 'the status line naming the Trash');
    assert.match(line, /^Frees space on your disk: caches and logs your apps rebuild instantly, and 4 items already in the Trash \(.+\), deleted permanently\./);
    await session.screenshot(path.join(out, 'e2e-apps-overview-trash.png'));
  });

  await step('the settings keep a protection switched off after its confirmation, and 30 days', async () => {
    await session.click(nav('Settings'));
    await screenIsSound('Settings');
    await session.waitFor(byRole('switch', 'Mail'));
    await session.click(byRole('switch', 'Mail'));
    assert.ok((await alert('text')).startsWith('Stop protecting Mail?'));
    await alert('accept');
    await waitFor(async () => (await session.attribute(await session.one(byRole('switch', 'Mail')), 'aria-checked')) === 'false', 5000, 'the Mail switch');
    await session.click(button('30 days'));
    await waitFor(() => stored().auto_empty_days === 30, 5000, 'the saved delay');
    assert.deepEqual(stored().unprotected, ['Library/Mail']);
    await session.screenshot(path.join(out, 'e2e-apps-settings.png'));
    assert.deepEqual(await session.run(REFUSED), []);
  });

  await step('the health monitor lists the busy app and quits it', async () => {
    await session.click(nav('Monitor System Health'));
    await screenIsSound('Monitor system health');
    const quit = `//button[@aria-label="Quit Busy"]`;
    await session.waitFor(quit, 30000);
    await session.screenshot(path.join(out, 'e2e-apps-health-monitor.png'));
    // The rows re-sort by CPU at each refresh, so a pointer click at the button's place could
    // land on a neighbour's; the button's own click is what the test is about.
    await session.run(`const [xpath, done] = arguments;
      document.evaluate(xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.click();
      done(true);`, [quit]);
    await waitFor(() => busy.exitCode !== null || busy.signalCode !== null, 10000, 'the busy app to end');
    assert.equal(busy.signalCode, 'SIGTERM');
    assert.deepEqual(await session.run(REFUSED), []);
  });

  await step('a click on the menu-bar icon opens the panel, whose quick clean removes the green cache', async () => {
    const windows = () =>
      h.shownWindows().map((id) => {
        const geometry = Object.fromEntries(
          h.xdotool('getwindowgeometry', '--shell', id).split('\n').map((l) => l.split('=')),
        );
        return { id, x: Number(geometry.X), y: Number(geometry.Y), width: Number(geometry.WIDTH), height: Number(geometry.HEIGHT) };
      });
    const icon = await waitFor(() => windows().find((w) => w.width <= 64 && w.height <= 64 && !(w.x === 10 && w.y === 10)), 15000, 'the menu-bar icon');
    const clickX = icon.x + Math.floor(icon.width / 2);
    const clickY = icon.y + Math.floor(icon.height / 2);
    h.xdotool('mousemove', String(clickX), String(clickY), 'click', '1');
    const panel = await waitFor(() => windows().find((w) => w.width === 340 && w.height === 580), 15000, 'the panel');
    // The whole panel stands on the screen, its right edge on the screen's, just below the click.
    const [screenWidth, screenHeight] = h.xdotool('getdisplaygeometry').trim().split(/\s+/).map(Number);
    assert.ok(clickX - 170 + 340 > screenWidth, `the icon at ${clickX} is near the right edge of the ${screenWidth}-pixel screen`);
    assert.deepEqual([panel.x, panel.y], [screenWidth - 340, clickY + 8], 'the panel stands inside the screen, below the click');
    assert.ok(panel.y + 580 <= screenHeight);
    execFileSync('/usr/bin/import', ['-window', 'root', path.join(out, 'e2e-apps-panel-screen.png')], { env: h.env, timeout: 30000 });
    const shoot = (name) => execFileSync('/usr/bin/import', ['-window', panel.id, path.join(out, name)], { env: h.env, timeout: 30000 });
    // Shot and clicked once its page has drawn the button and its entrance has run.
    const pages = await session.pages();
    await session.on(pages.panel, async () => {
      await session.waitFor(button('Quick Clean'));
      await session.settle();
    });
    shoot('e2e-apps-panel.png');

    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
    h.xdotool('mousemove', String(panel.x + 170), String(panel.y + 92), 'click', '1');
    const clean = await observed(session, 'clean://done', 60000, "the quick clean's end");
    const [summary] = clean['clean://done'];
    const cleaned = clean['clean://progress'].map((p) => p.path);
    // The log the uninstall left behind is green too.
    for (const green of [CACHE, LEFTOVERS[2]]) {
      assert.ok(cleaned.includes(at(green)), `the quick clean took ${green}`);
      assert.equal(exists(at(green)), false, `${green} is gone`);
    }
    assert.ok(summary.freed_bytes > 0);
    for (const kept of ['Documents/notes.txt', `${KEEPER}/Contents/MacOS/Keeper`]) assert.ok(exists(at(kept)), `${kept} stays`);
    assert.equal(fs.readdirSync(at('.Trash')).length, 4, 'what the uninstall moved stays in the Trash');
    await session.on(pages.panel, async () => {
      await session.waitFor('//*[@data-testid="panel-message" and starts-with(normalize-space(.), "Done: ")]');
      await session.settle();
    });
    shoot('e2e-apps-panel-done.png');

    // Its own close button hides it again.
    h.xdotool('mousemove', String(panel.x + 310), String(panel.y + 30), 'click', '1');
    await waitFor(() => !windows().some((w) => w.width === 340 && w.height === 580), 10000, 'the panel to hide');
    assert.deepEqual(await session.run(REFUSED), []);
  });

  await session.end();
  await driver.stop();
}

await runShowingFailure(main, () => session, () => {
  if (busy && busy.exitCode === null && busy.signalCode === null) busy.kill('SIGKILL');
});
