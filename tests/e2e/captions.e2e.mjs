// What the screens say after removals, in the real program on a fixture home, measured against
// the disk: the uninstaller is opened, a cache of its app is moved to the Trash from the space
// map, one of two copies of a file from Documents (the Trash already holds a file of that name),
// and the app itself is uninstalled; then the Trash, holding more than 40 items, is opened.
// Every figure and caption on the way is checked against what happened on disk: the kept copy
// never taken by "Select all", the uninstaller's leftovers measured again after the cache went
// and its confirmation's total what the uninstall moved, the Trash's count, total and the
// "and N more" of the rows it does not draw, "Moved by Quvel" on what the Trash renamed, and the
// History's captions. No screen may fall into the error boundary and no command may be
// rejected. Screenshots land in the screens folder.
//
//   node captions.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build/screens
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { ERROR_BOUNDARY, REFUSED, SHOWN_BYTES, WATCH_REFUSALS, button, byRole, byText, nav, waitFor, startDriver, xpathText } from './driver.mjs';
import { content, exists as present, fixtureRun, scanFromOnboarding } from './fixture.mjs';

const { program, out, h, step, at, layOut, put, writeSettings, history, runShowingFailure } = fixtureRun('captions');

const APP = 'Applications/Tally.app';
const APP_DATA = 'Library/Application Support/Tally';
const APP_CACHE = 'Library/Caches/Tally';
// A name whose underscore must not be cut off below the row's line.
const UNDERSCORED = 'Library/Caches/scan_00000.txt';
const KEPT = 'Documents/report.pdf';
const COPY = 'Downloads/report.pdf';
// The user's own, already in the Trash, and older files of theirs there: 45 before Quvel moves anything.
const OWN_IN_TRASH = '.Trash/report.pdf';
const OLD = Array.from({ length: 44 }, (_, i) => [`.Trash/old export ${String(i + 1).padStart(2, '0')}.bin`, (i + 1) * 20_000]);
const ROWS_DRAWN = 40;

const exists = (relative) => present(at(relative));

// An element's whole text as the page holds it: WebDriver's own text leaves out what a box
// cuts with an ellipsis.
const TEXT_CONTENT = `
  const [xpath, done] = arguments;
  const node = document.evaluate(xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
  done(node ? node.textContent.replace(/\\s+/g, ' ').trim() : null);`;

// The bytes an entry takes on disk as the program counts them: a file's allocated blocks, a
// folder's regular files below it, links not followed.
function allocated(full) {
  const status = fs.lstatSync(full);
  if (!status.isDirectory()) return status.isFile() || status.isSymbolicLink() ? status.blocks * 512 : 0;
  let sum = 0;
  for (const name of fs.readdirSync(full)) {
    const inside = fs.lstatSync(path.join(full, name));
    if (inside.isDirectory()) sum += allocated(path.join(full, name));
    else if (inside.isFile()) sum += inside.blocks * 512;
  }
  return sum;
}
const onDisk = (relative) => allocated(at(relative));
const trashNames = () => fs.readdirSync(at('.Trash')).filter((n) => n !== '.DS_Store');

function buildHome() {
  layOut();
  fs.mkdirSync(at(`${APP}/Contents/MacOS`), { recursive: true });
  fs.writeFileSync(
    at(`${APP}/Contents/Info.plist`),
    '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n\t<key>CFBundleExecutable</key>\n\t<string>Tally</string>\n</dict>\n</plist>\n',
  );
  put(`${APP}/Contents/MacOS/Tally`, content(APP, 3_000_000));
  put(`${APP_DATA}/ledger.db`, content(APP_DATA, 1_500_000));
  put(`${APP_CACHE}/cache.bin`, content(APP_CACHE, 1_000_000));
  put(UNDERSCORED, content(UNDERSCORED, 10_000));
  // Two copies of one file; the one in Downloads is older, so the one in Documents is kept.
  const report = content('report', 1_200_000);
  put(KEPT, report);
  put(COPY, report);
  const older = new Date(Date.now() - 3 * 86_400_000);
  fs.utimesSync(at(COPY), older, older);
  put(OWN_IN_TRASH, content(OWN_IN_TRASH, 50_000));
  for (const [relative, bytes] of OLD) put(relative, content(relative, bytes));
  writeSettings();
}

let session;
async function main() {
  buildHome();
  const driver = await startDriver(h);
  session = await driver.newSession(program);
  const shown = async (...counts) => session.run(SHOWN_BYTES, [counts]);
  const noFault = async (what) => {
    assert.deepEqual(await session.findAll(ERROR_BOUNDARY), [], `${what} fell into the error boundary`);
    assert.deepEqual(await session.run(REFUSED), [], `${what}: a command was rejected`);
  };
  const dialog = (title) => `//*[@role="dialog"][.//h2[normalize-space(.)=${xpathText(title)}]]`;
  const textOf = async (xpath) => {
    await session.waitFor(xpath);
    await session.settle();
    return session.run(TEXT_CONTENT, [xpath]);
  };
  // The summary of a clean that moved `bytes` to the Trash and freed nothing, then back.
  const movedSummary = async (bytes) => {
    const [size] = await shown(bytes);
    await session.waitFor(byText(`All done, ${size} moved to the Trash`, 'h1'), 60000);
    const card = await textOf('//*[normalize-space(.)="Moved to Trash"]/..');
    assert.match(card, new RegExp(`${size.replace('.', '\\.')}\\s*recover anytime from the Trash$`), 'the Trash card names no Finder here');
    await session.click(button('Done'));
  };
  const appRow = `//*[@data-testid="app-row"][.//*[@role="checkbox" and @aria-label="Tally"]]`;

  await step('the page starts, and the scan ends on the overview', async () => {
    await scanFromOnboarding(session, { onWelcome: async () => assert.equal(await session.run(WATCH_REFUSALS), true) });
    await noFault('the overview');
  });

  const appSize = onDisk(APP);
  await step('the uninstaller shows the app with every leftover it measured on disk', async () => {
    await session.click(nav('Uninstall apps'));
    await session.waitFor(byText('Select apps to remove', 'h1'));
    await session.waitFor(appRow, 30000);
    const [size, leftovers] = await shown(appSize, onDisk(APP_DATA) + onDisk(APP_CACHE));
    const row = await textOf(appRow);
    assert.ok(row.includes(`+ ${leftovers} leftovers`), `the row reads ${row}`);
    assert.ok(row.includes(size), `the row reads ${row}`);
    await noFault('the uninstaller');
  });

  await step("the space map moves the app's cache to the Trash", async () => {
    await session.click(nav('Space map'));
    await session.waitFor(byText('Space map', 'h1'));
    // A folder past the list's first twelve is a press of "Show all" away.
    const open = async (name) => {
      const folder = `//*[@data-testid="space-folder"][.//*[normalize-space(.)=${xpathText(name)}]]`;
      await waitFor(async () => {
        if ((await session.findAll(folder)).length === 1) return true;
        const more = await session.findAll('//*[@data-testid="space-more"]//button');
        if (more.length > 0) await session.click('(//*[@data-testid="space-more"])[1]//button');
        return false;
      }, 30000, `the folder ${name}`);
      await session.click(folder);
      await session.waitFor(`//*[@data-testid="space-crumbs" and contains(normalize-space(.), ${xpathText(name)})]`);
    };
    await open('Library');
    await open('Caches');
    await waitFor(async () => (await session.findAll(byRole('checkbox', 'Tally'))).length === 1 || null, 30000, 'the cache');
    const name = path.basename(UNDERSCORED);
    const cut = await session.run(
      `const [name, done] = arguments;
       const row = [...document.querySelectorAll('[data-testid="space-file"]')].find((r) => r.getAttribute('aria-label') === name);
       const text = [...row.querySelectorAll('span')].find((s) => s.textContent === name);
       done(text.scrollHeight > text.clientHeight);`,
      [name],
    );
    assert.equal(cut, false, `${name} is cut off below its line`);
    await session.screenshot(path.join(out, 'e2e-captions-spacemap.png'));
    await session.click(byRole('checkbox', 'Tally'));
    await session.click(button('Review & Remove'));
    await session.waitFor(dialog('1 item to Trash?'));
    const body = await textOf(`${dialog('1 item to Trash?')}//p`);
    assert.ok(!/Finder|Put Back/.test(body), `the confirmation promises what this system lacks: ${body}`);
    await session.click(`${dialog('1 item to Trash?')}//button[normalize-space(.)="Move to Trash"]`);
    // The clean runs on its own thread: the cache is measured once it has landed.
    await waitFor(async () => exists('.Trash/Tally') || null, 30000, 'the cache in the Trash');
    await movedSummary(onDisk('.Trash/Tally'));
    assert.equal(exists(APP_CACHE), false, 'the cache left the Library');
    assert.equal(exists(`${APP_DATA}/ledger.db`), true, "the app's data stays");
    await noFault('the space map');
  });

  await step('Documents: "Select all" leaves the kept copy; the other goes to the Trash, which renames it', async () => {
    await session.click(nav('Documents'));
    await session.waitFor('//h1[starts-with(normalize-space(.), "Documents")]');
    await session.click('//*[@role="tab" and normalize-space(.)="Duplicates"]');
    const kept = byRole('checkbox', 'report.pdf in ~/Documents');
    const copy = byRole('checkbox', 'report.pdf in ~/Downloads');
    await session.waitFor(kept, 60000);
    await session.click(button('Select all'));
    assert.equal(await session.checked(kept), false, '"Select all" took the kept copy');
    assert.equal(await session.checked(copy), true);
    const [size] = await shown(onDisk(COPY));
    assert.equal(await textOf('//*[@data-testid="documents-selected"]'), `1 selected · ${size}`);
    await session.screenshot(path.join(out, 'e2e-captions-duplicates.png'));
    await session.click(button('Move to Trash'));
    const body = await textOf(`${dialog('1 item to Trash?')}//p`);
    assert.ok(!body.includes('every copy'), `one copy stays, yet: ${body}`);
    await session.click(`${dialog('1 item to Trash?')}//button[normalize-space(.)="Move to Trash"]`);
    await waitFor(async () => exists('.Trash/report 2.pdf') || null, 30000, 'the copy in the Trash');
    const moved = onDisk('.Trash/report 2.pdf');
    await movedSummary(moved);
    await session.waitFor('//h1[starts-with(normalize-space(.), "Documents")]');
    assert.equal(exists(COPY), false, 'the copy left Downloads');
    assert.equal(exists(KEPT), true, 'the kept copy stays');
    assert.deepEqual(fs.readFileSync(at('.Trash/report 2.pdf')), fs.readFileSync(at(KEPT)), 'the copy is in the Trash, renamed');
    assert.deepEqual(fs.readFileSync(at(OWN_IN_TRASH)), content(OWN_IN_TRASH, 50_000), "the Trash's own file is untouched");
    // One copy left is no duplicate: the group and its size leave the tab.
    await session.click('//*[@role="tab" and normalize-space(.)="Duplicates"]');
    await session.waitFor(byText('Nothing found in this view.'));
    assert.deepEqual(await session.findAll('//*[@data-testid="documents-total"]'), []);
    await noFault('Documents');
  });

  await step('the uninstaller measured again: its figures and its confirmation are what the uninstall moves', async () => {
    await session.click(nav('Uninstall apps'));
    await session.waitFor(appRow, 30000);
    const leftover = onDisk(APP_DATA);
    const [size, leftovers, total] = await shown(appSize, leftover, appSize + leftover);
    await waitFor(async () => (await textOf(appRow)).includes(`+ ${leftovers} leftovers`) || null, 30000, 'the leftovers measured again');
    assert.ok((await textOf(appRow)).includes(size));
    await session.click(`${appRow}//*[@role="checkbox" and @aria-label="Tally"]`);
    await session.waitFor(`//*[@data-testid="uninstall-bar" and contains(normalize-space(.), ${xpathText(`1 app · ${total} incl. leftovers`)})]`);
    await session.screenshot(path.join(out, 'e2e-captions-uninstall.png'));
    await session.click(button('Uninstall Selected (1)'));
    const body = await textOf(`${dialog('1 app to Trash?')}//p`);
    assert.equal(
      body,
      `Tally will be moved to Trash with its leftovers (${total} total). It goes to the Trash, so you can take it back out of it. macOS may ask for your password, which is normal.`,
    );
    await session.click(`${dialog('1 app to Trash?')}//button[normalize-space(.)="Uninstall"]`);
    await movedSummary(appSize + leftover);
    assert.equal(exists(APP), false, 'the app left Applications');
    assert.equal(exists(APP_DATA), false, 'its data left the Library');
    assert.equal(onDisk('.Trash/Tally.app'), appSize);
    // The Trash already held the cache as "Tally": the app's data landed as "Tally 2".
    assert.equal(onDisk('.Trash/Tally 2'), leftover);
    assert.equal(fs.readdirSync(at('.Trash/Tally'))[0], 'cache.bin');
    const done = history().filter((e) => e.op === 'DONE').at(-1);
    assert.match(done.detail, /^1 app uninstalled · /);
    await noFault('the uninstall');
  });

  await step('the Trash: its count, total, the rows it does not draw, and what Quvel moved there', async () => {
    await session.click(nav('Trash'));
    await session.waitFor(byText('Trash', 'h1'));
    const names = trashNames();
    assert.equal(names.length, OLD.length + 5);
    const sizes = names.map((n) => ({ name: n, size: onDisk(`.Trash/${n}`) })).sort((a, b) => b.size - a.size);
    assert.equal(new Set(sizes.map((s) => s.size)).size, sizes.length, 'no two items of one size, so their order is known');
    const hidden = sizes.slice(ROWS_DRAWN);
    const [total, hiddenTotal] = await shown(sizes.reduce((n, s) => n + s.size, 0), hidden.reduce((n, s) => n + s.size, 0));
    await session.waitFor(`//*[@data-testid="trash-total" and normalize-space(.)=${xpathText(total)}]`, 30000);
    assert.equal(await textOf('//*[@data-testid="trash-count"]'), `${names.length} items. One folder can hold many gigabytes; sizes listed below`);
    assert.equal((await session.findAll('//*[@data-testid="trash-row"]')).length, ROWS_DRAWN);
    assert.equal(await textOf('//*[@data-testid="trash-more"]/span'), `and ${hidden.length} more · ${hiddenTotal}`);
    await session.click(button('Select all'));
    assert.ok((await textOf('//*[@data-testid="trash-selected"]')).startsWith(`${names.length} selected · ${total}`));
    await session.waitFor(button(`Delete ${names.length} selected`));
    await session.screenshot(path.join(out, 'e2e-captions-trash.png'));
    await session.click('//*[@data-testid="trash-more"]//button');
    await waitFor(async () => (await session.findAll('//*[@data-testid="trash-row"]')).length === names.length || null, 10000, 'every row');
    const label = async (name) => {
      const row = await textOf(`//*[@data-testid="trash-row"][.//*[@role="checkbox" and @aria-label=${xpathText(name)}]]`);
      return row.includes('Moved by Quvel') ? 'Moved by Quvel' : row.includes('You deleted') ? 'You deleted' : row;
    };
    for (const name of ['Tally', 'report 2.pdf', 'Tally.app', 'Tally 2']) assert.equal(await label(name), 'Moved by Quvel', name);
    for (const name of ['report.pdf', 'old export 01.bin']) assert.equal(await label(name), 'You deleted', name);
    // Nothing was deleted by opening, selecting or showing.
    assert.equal(trashNames().length, names.length);
    await noFault('the Trash');
  });

  await step('History: each cleanup is captioned as a move to the Trash', async () => {
    await session.click(nav('History'));
    await session.waitFor(byText('History', 'h1'));
    const cards = await waitFor(async () => {
      const found = await session.findAll('//*[@data-testid="cleanup"]');
      return found.length === 3 ? found : null;
    }, 10000, 'three cleanups');
    const moved = history().filter((e) => e.op === 'TRASH');
    assert.deepEqual(moved.map((e) => e.trash_name), ['Tally', 'report 2.pdf', 'Tally.app', 'Tally 2']);
    const [uninstalled] = await shown(moved.slice(2).reduce((n, e) => n + e.bytes, 0));
    assert.ok(cards.length === 3);
    const newest = await textOf('(//*[@data-testid="cleanup"])[1]');
    assert.ok(newest.includes(`${uninstalled} to Trash`), newest);
    assert.ok(newest.includes(`0 B freed instantly (rebuilds) · ${uninstalled} moved to Trash`), newest);
    assert.ok(newest.includes('In Trash, move it back out anytime'), newest);
    await noFault('History');
  });

  await session.end();
  await driver.stop();
}

// On a failure, what the window showed.
await runShowingFailure(main, () => session);
