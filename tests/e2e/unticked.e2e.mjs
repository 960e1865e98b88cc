// What the user unticked stays on disk, whichever road removes things: the menu-bar panel's
// Quick Clean, the overview's "Clean now" with its Trash question, and the review's "Quvel
// selected", in the real program on a fixture home. The user unticks an installer they
// downloaded and one item of the Trash; every road then leaves both as they were, byte for
// byte, while the ticked items and the caches that rebuild go. The Trash question names what
// it deletes. Screenshots land in the screens folder.
//
//   node unticked.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both). The
// panel stays hidden (no tray host): the driver reaches its page and presses its button there.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { OBSERVE, button, byRole, byText, nav, startDriver, waitFor } from './driver.mjs';
import { PRESS_QUICK_CLEAN, exists, fixtureRun, offered, scanObserved, untick } from './fixture.mjs';

const { program, out, h, step, at, layOut, plant, writeSettings, runShowingFailure } = fixtureRun('unticked');

// Unticked by the user: a downloaded installer (green, the user's own file) and a Trash item.
const INSTALLER = ['Downloads/GoogleChrome.pkg', 240_000];
const TRASH_KEPT = ['.Trash/keep-me.pdf', 90_000];
// Ticked: a Trash item the overview's clean empties once confirmed.
const TRASH_GONE = ['.Trash/old-report.pdf', 120_000];
// Caches that rebuild: the quick clean takes the first, the review's clean the second.
const CACHE = ['Library/Caches/com.example.browser/Cache.db', 500_000];
const LATE_LOG = ['Library/Logs/LateApp/app.log', 60_000];
// What no road may touch.
const KEPT = [['Documents/thesis.txt', 30_000], ['Pictures/holiday.jpg', 200_000], ['Library/Mail/V10/INBOX.mbox/Messages/1.emlx', 40_000]];
const UNTICKED = [INSTALLER, TRASH_KEPT];

const digest = (relative) => crypto.createHash('sha256').update(fs.readFileSync(at(relative))).digest('hex');
const dialog = '//*[@role="dialog"]';

const TEXT_OF = `
  const [id, done] = arguments;
  done(document.querySelector(\`[data-testid="\${id}"]\`)?.textContent ?? null);`;
const ENDS = `
  const [count, done] = arguments;
  done(window.__e2e['clean://done'].length >= count ? window.__e2e : null);`;

let session;
async function main() {
  layOut();
  plant([INSTALLER, TRASH_KEPT, TRASH_GONE, CACHE, ...KEPT]);
  writeSettings();
  const before = Object.fromEntries([...UNTICKED, ...KEPT].map(([f]) => [f, digest(f)]));
  // The untouched ones, checked after every road.
  const stillThere = (road) => {
    for (const [relative, sum] of Object.entries(before)) {
      assert.ok(exists(at(relative)), `${relative} is still there after ${road}`);
      assert.equal(digest(relative), sum, `${relative} is unchanged after ${road}`);
    }
    assert.equal(exists(at(path.join('.Trash', path.basename(INSTALLER[0])))), false, `the installer was not moved to the Trash by ${road}`);
  };

  const driver = await startDriver(h);
  session = await driver.newSession(program);
  let found;
  await step('the scan ends on the overview; the user unticks the installer and one Trash item', async () => {
    found = offered(await scanObserved(session));
    for (const [relative] of [INSTALLER, TRASH_KEPT, TRASH_GONE]) {
      const full = at(relative);
      assert.ok(found.some((i) => i.path === full && i.tier === 'green'), `the scan found ${relative}, green`);
    }
    await session.click(nav('Review list'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    // The user's two, and whatever the window's own toolkit keeps in the home, so that the
    // cleans below take only what this run planted.
    const planted = new Set([TRASH_GONE, CACHE].map(([f]) => at(f)));
    const others = found.filter((i) => i.tier === 'green' && !planted.has(i.path) && !i.path.startsWith(at('Library/Caches/com.example.browser')));
    await untick(session, others.map((i) => i.name));
    for (const [relative] of UNTICKED) {
      assert.equal(await session.checked(byRole('checkbox', path.basename(relative))), false, `${relative} is unticked`);
    }
    await session.screenshot(path.join(out, 'e2e-unticked-review.png'));
  });

  const pages = await session.pages();
  for (const page of [pages.panel, pages.main]) {
    await session.switchTo(page);
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
  }

  await step("the panel's Quick Clean takes the cache that rebuilds and leaves the installer where it is", async () => {
    await session.switchTo(pages.panel);
    assert.equal(await session.run(PRESS_QUICK_CLEAN), true);
    // A second press while it runs starts nothing.
    await session.run(PRESS_QUICK_CLEAN);
    const seen = await waitFor(() => session.run(ENDS, [1]), 120000, "the quick clean's end");
    const paths = seen['clean://progress'].map((p) => p.path);
    assert.ok(paths.includes(at('Library/Caches/com.example.browser')), `the cache went: ${JSON.stringify(paths)}`);
    for (const [relative] of [INSTALLER, TRASH_KEPT, TRASH_GONE]) assert.ok(!paths.includes(at(relative)), `the quick clean left ${relative}`);
    assert.ok(seen['clean://progress'].every((p) => p.verb === 'freed'), 'nothing of the user went to the Trash');
    await waitFor(async () => (await session.run(TEXT_OF, ['panel-message']))?.startsWith('Done: '), 10000, "the panel's line");
    assert.equal(exists(at('Library/Caches/com.example.browser')), false, 'the cache is gone');
    assert.ok(exists(at(TRASH_GONE[0])), 'the Trash was not emptied');
    await session.switchTo(pages.main);
    assert.equal((await waitFor(() => session.run(ENDS, [1]), 10000, 'the main window heard it'))['clean://done'].length, 1);
    stillThere('the quick clean');
  });

  await step('"Clean now" asks about the ticked Trash item by name, and deletes only it', async () => {
    // The quick clean ended since the scan: the overview offers a new scan first.
    await session.click(nav('Overview'));
    await session.click(button('↻ Scan again'));
    const cleanNow = `//button[starts-with(normalize-space(.), "Clean now ·")]`;
    await session.waitFor(cleanNow, 120000);
    await session.click(cleanNow);
    await session.waitFor(`${dialog}[.//h2[normalize-space(.)="Delete 1 Trash item too?"]]`, 10000);
    const body = await session.text(await session.one(`${dialog}//p`));
    assert.match(body, /^This clean includes the 1 selected item of the Trash: old-report\.pdf \(\S+ (B|KB|MB)\) will be deleted permanently/);
    assert.ok(!body.includes('keep-me.pdf'), body);
    await session.screenshot(path.join(out, 'e2e-unticked-trash-question.png'));
    await session.click(`${dialog}//button[normalize-space(.)="Delete 1 item"]`);
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 120000);
    const seen = await waitFor(() => session.run(ENDS, [2]), 10000, "the clean's end");
    const paths = seen['clean://progress'].map((p) => p.path);
    assert.ok(paths.includes(at(TRASH_GONE[0])), 'the ticked Trash item was sent');
    assert.equal(exists(at(TRASH_GONE[0])), false, 'the ticked Trash item is gone');
    stillThere('"Clean now"');
  });

  await step('after a new scan the choices hold, and the review clean leaves them too', async () => {
    plant([LATE_LOG]);
    await session.click(button('Done'));
    await session.click(button('↻ Scan again'));
    await session.waitFor(button('Review every item first →'), 120000);
    await session.click(nav('Review list'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    for (const [relative] of UNTICKED) {
      assert.equal(await session.checked(byRole('checkbox', path.basename(relative))), false, `${relative} stays unticked`);
    }
    assert.equal(await session.checked(byRole('checkbox', 'LateApp')), true, 'the new log is ticked');
    // Only what the new scan found besides: the toolkit's caches grew back meanwhile.
    const planted = new Set([at('Library/Logs/LateApp')]);
    const again = await session.run(`
      const done = arguments[arguments.length - 1];
      done([...document.querySelectorAll('[role="checkbox"][aria-checked="true"]')].map((b) => b.getAttribute('aria-label') ?? b.textContent));`);
    await untick(session, again.filter((name) => name !== 'LateApp' && !planted.has(name)));
    await session.click(button('Quvel selected'));
    // The unticked Trash item keeps the Trash out: no question is asked.
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 120000);
    assert.deepEqual(await session.findAll(dialog), []);
    assert.equal(exists(at('Library/Logs/LateApp')), false, 'the ticked log is gone');
    await session.screenshot(path.join(out, 'e2e-unticked-summary.png'));
    stillThere('the review');
  });

  await session.end();
  await driver.stop();
}

await runShowingFailure(main, () => session);
