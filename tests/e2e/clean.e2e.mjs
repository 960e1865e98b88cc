// The main road in the real program: onboarding, scan, review, a clean that includes the
// Trash, an installer and a folder whose name is not UTF-8, and its summary, clicked through
// WebKit's WebDriver on a fixture home; then what is on disk and in the history log, the
// duplicate finder on a Desktop that is a link into Documents, and every network call the
// program's processes made.
//
//   node clean.e2e.mjs --program build/quvel --fixture-home build/tests/programs/fixture_home \
//       --config build/generated/core/build_config.h --out build
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both). The
// tools are the machine's own: absent macOS tools take their "cannot be started" branches,
// and the container client finds no daemon.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { OBSERVE, SHOWN_BYTES, button, byRole, byText, checkbox, nav, observed, startDriver, xpathText } from './driver.mjs';
import { SELECTED_BAR, content, exists, fixtureRun, scanObserved } from './fixture.mjs';
import { shownPath } from '../../ui/src/wirePath.js';

const { program, out, h, home, step, at, layOut, plant, tree, writeSettings, history, runShowingFailure } = fixtureRun('clean');

// What the home holds besides the layout. `item` is what the scan reports (relative to the
// home), `name` the name the review shows for it, `files` what is written below the home.
const DAYS = 86_400_000;
const GREEN = [
  { item: 'Library/Caches/com.example.editor', name: 'com.example.editor',
    files: [['Library/Caches/com.example.editor/Cache.db', 400_000], ['Library/Caches/com.example.editor/fsCachedData/A1F3', 120_000]] },
  { item: 'Library/Logs/ExampleSync', name: 'ExampleSync', files: [['Library/Logs/ExampleSync/sync.log', 60_000]] },
];
// Green and preselected, but the user's own download, not something an app rebuilds: it goes
// to the Trash although the clean method deletes green items outright.
const INSTALLER = { item: 'Downloads/setup.dmg', name: 'setup.dmg', files: [['Downloads/setup.dmg', 2_500_000]] };
// Already in the Trash: green, and removed only once "Empty Trash too?" is confirmed.
const TRASH = { item: '.Trash/old-notes.txt', name: 'old-notes.txt', files: [['.Trash/old-notes.txt', 90_000]] };
// Amber, ticked in the review: these go to the Trash.
const AMBER_TICKED = [
  // Above the downloads source's 10,000,000-byte threshold for archives.
  { item: 'Downloads/photos-2023.zip', name: 'photos-2023.zip', files: [['Downloads/photos-2023.zip', 12_000_000]] },
  { item: 'Projects/webapp/node_modules', name: 'webapp · node_modules',
    files: [['Projects/webapp/node_modules/react/index.js', 700_000], ['Projects/webapp/node_modules/lodash/lodash.js', 600_000],
      ['Projects/webapp/package.json', 200]] },
];
// Amber, left unticked: a hidden tool folder nobody touched for 120 days.
const AMBER_LEFT = { item: '.oldtool', name: '.oldtool (old tool data)', files: [['.oldtool/state.bin', 11_000_000]], ageDays: 120 };
// Red: never selected, never touched.
const RED = [
  { item: 'Library/Mail', name: 'Mail data', files: [['Library/Mail/V10/INBOX.mbox/Messages/1.emlx', 40_000]] },
  { item: 'Library/Messages', name: 'Messages', files: [['Library/Messages/chat.db', 30_000]] },
];
// A cache folder the user protects: listed by the caches source, red, never touched.
const WHITELISTED = { item: 'Library/Caches/com.keep.me', name: 'com.keep.me', files: [['Library/Caches/com.keep.me/keep.bin', 25_000]] };

const ALL = [...GREEN, INSTALLER, TRASH, ...AMBER_TICKED, AMBER_LEFT, ...RED, WHITELISTED];
// A green cache folder whose name is Latin-1, not UTF-8 (Linux allows it): listed with the
// bad byte replaced, sent back in its wire form, removed by its own bytes.
const ODD = { wire: 'Library/Caches/caf%E9', shown: 'Library/Caches/caf\uFFFD', name: 'caf\uFFFD',
  bytes: Buffer.from('Library/Caches/caf\xE9', 'latin1'), size: 300_000 };
const oddFolder = () => Buffer.concat([Buffer.from(`${home}/`), ODD.bytes]);

// The Desktop is a link into Documents, so the duplicate finder reaches what it holds twice:
// one file each, never a copy of itself. Beside them, two real copies of one file.
const LINKED = { desktop: 'Documents/Desktop', file: 'Documents/Desktop/plan.key', film: 'Documents/Desktop/film.mov' };
const COPIES = ['Documents/budget.xlsx', 'Downloads/budget.xlsx'];

function buildHome() {
  layOut();
  for (const entry of ALL) plant(entry.files);
  fs.rmSync(at('Desktop'), { recursive: true, force: true });
  fs.mkdirSync(at(LINKED.desktop), { recursive: true });
  fs.symlinkSync(LINKED.desktop, at('Desktop'));
  plant([[LINKED.file, 1_500_000]]);
  // Large by the room it takes, allocated without being written.
  fs.writeFileSync(at(LINKED.film), '');
  execFileSync('/usr/bin/fallocate', ['-l', '100000000', at(LINKED.film)]);
  for (const copy of COPIES) fs.writeFileSync(at(copy), Buffer.alloc(1_500_000, 'b'));
  // The copy in Downloads is the older one, so the one in Documents is kept.
  const older = new Date(Date.now() - 3 * DAYS);
  fs.utimesSync(at(COPIES[1]), older, older);
  fs.mkdirSync(oddFolder(), { recursive: true });
  fs.writeFileSync(Buffer.concat([oddFolder(), Buffer.from('/Cache.db')]), content(ODD.shown, ODD.size));
  // Last, once nothing is written below it any more.
  const aged = new Date(Date.now() - AMBER_LEFT.ageDays * DAYS);
  fs.utimesSync(at(AMBER_LEFT.item), aged, aged);
  // The whitelist; the Trash is never emptied by the program itself, so the Trash item leaves
  // only through this clean.
  writeSettings({ whitelist: [at(WHITELISTED.item)] });
}


// The network calls in strace's record, each with the program its thread belongs to (threads
// and children are followed through clone and fork, programs through execve). Each life of a
// thread id is a record of its own, linked to the one that created it: on a busy machine a
// new thread's first lines, even its own execve, may come before its creator's clone returns,
// and an ended thread's id is soon reused.
function networkCalls(trace) {
  const lives = new Map();
  const life = (tid) => {
    if (!lives.has(tid)) lives.set(tid, { program: undefined, parent: undefined });
    return lives.get(tid);
  };
  const programOf = (one) => {
    for (let at = one; at; at = at.parent) if (at.program) return at.program;
    return undefined;
  };
  const programs = new Set();
  const calls = [];
  for (const line of fs.readFileSync(trace, 'utf8').split('\n')) {
    const tid = Number(/^(\d+)\s/.exec(line)?.[1]);
    if (!tid) continue;
    if (/^\d+\s+\+\+\+ /.test(line)) {
      lives.delete(tid);
      continue;
    }
    const self = life(tid);
    const exec = /^\d+\s+execve\("([^"]+)"/.exec(line);
    if (exec) {
      self.before = self.program;
      if (!/= -1 /.test(line)) {
        self.program = exec[1];
        programs.add(exec[1]);
      }
      continue;
    }
    if (/<\.\.\. execve resumed>.*= -1 /.test(line)) self.program = self.before;
    const born = /^\d+\s+(?:<\.\.\. )?(?:clone3?|v?fork)\b.*= (\d+)$/.exec(line);
    if (born) {
      life(Number(born[1])).parent = self;
      continue;
    }
    const call = /^\d+\s+(connect|bind|sendto|sendmsg|sendmmsg)\(/.exec(line);
    if (!call) continue;
    const families = [...line.matchAll(/sa_family=(AF_[A-Z0-9]+)/g)].map((m) => m[1]);
    const addresses = [
      ...[...line.matchAll(/inet_addr\("([^"]+)"\)/g)].map((m) => m[1]),
      ...[...line.matchAll(/inet_pton\(AF_INET6, "([^"]+)"/g)].map((m) => m[1]),
    ];
    const ports = [...line.matchAll(/sin6?_port=htons\((\d+)\)/g)].map((m) => Number(m[1]));
    // Named now where the line of its creator has come; otherwise once the whole record is read.
    calls.push({ life: self, program: programOf(self), call: call[1], families, addresses, ports, line });
  }
  for (const c of calls) c.program ??= programOf(c.life) ?? '?';
  return { calls, programs };
}
const LOCAL_FAMILIES = new Set(['AF_UNIX', 'AF_LOCAL', 'AF_NETLINK', 'AF_UNSPEC']);
const INET_FAMILIES = new Set(['AF_INET', 'AF_INET6']);
const loopback = (address) => /^127\./.test(address) || address === '::1' || /^::ffff:127\./.test(address);
// Calls that could reach beyond this machine: another address family than the local and
// internet ones, an internet address off the loopback, or one strace could not read.
const leavesMachine = ({ families, addresses }) =>
  families.some((f) => !LOCAL_FAMILIES.has(f) && !INET_FAMILIES.has(f)) ||
  addresses.some((a) => !loopback(a)) ||
  (families.some((f) => INET_FAMILIES.has(f)) && addresses.length === 0);

// The container client is looked for at fixed places; these machines have one and no daemon.
const DOCKER_CLIENTS = ['/usr/local/bin/docker', '/opt/homebrew/bin/docker', '/Applications/Docker.app/Contents/Resources/bin/docker'];
const DOCKER_SKIPPED = DOCKER_CLIENTS.some((c) => fs.existsSync(c))
  ? "Docker isn't running. Start Docker Desktop to include it"
  : "Docker isn't installed on this Mac";

let session;
async function main() {
  buildHome();
  const before = Object.fromEntries([...RED, WHITELISTED, AMBER_LEFT].map((e) => [e.item, tree(e.item)]));
  const trace = path.join(h.root, 'network.trace');
  const driver = await startDriver(h, { traceTo: trace });
  session = await driver.newSession(program);
  const checked = (name) => session.checked(checkbox(name));

  let trashSize;
  await step('the first start shows the onboarding, and "Grant Access & scan" scans', async () => {
    // The probe folders are readable here, so the scan starts without the permission screen,
    // and ends on the overview: the scan found something to free.
    const scan = await scanObserved(session);
    assert.deepEqual(await session.findAll(byText('Full Disk Access is off', 'h1')), []);
    const [done] = scan['scan://done'];
    const results = new Map(scan['scan://source'].map((r) => [r.source, r]));
    assert.equal(results.size, 16, 'every source answered once');
    assert.equal(done.sources_done + done.sources_skipped, 16);
    assert.equal(done.sources_skipped, [...results.values()].filter((r) => r.skipped !== null).length);
    assert.equal(done.full_disk_access, true);
    // The machine's tools as they are: tmutil is absent and cannot be started; the container
    // client is there but has no daemon.
    assert.equal(results.get('snapshots').skipped, "Couldn't run Time Machine's tmutil, so local snapshots can't be listed");
    assert.equal(results.get('docker').skipped, DOCKER_SKIPPED);
    const found = [...results.values()].flatMap((r) => r.items);
    assert.equal(done.total_bytes, found.filter((i) => i.tier !== 'red').reduce((sum, i) => sum + i.size, 0));
    trashSize = found.find((i) => i.path === at(TRASH.item))?.size;
    const odd = found.find((i) => i.path === at(ODD.wire));
    assert.ok(odd, `the scan found ${ODD.shown} under its wire path`);
    assert.deepEqual([odd.name, odd.tier], [ODD.name, 'green']);
    for (const [entries, tier] of [[[...GREEN, INSTALLER, TRASH], 'green'], [[...AMBER_TICKED, AMBER_LEFT], 'amber'], [[...RED, WHITELISTED], 'red']]) {
      for (const entry of entries) {
        const item = found.find((i) => i.path === at(entry.item));
        assert.ok(item, `the scan found ${entry.item}`);
        assert.deepEqual([item.name, item.tier], [entry.name, tier], entry.item);
      }
    }
  });

  let selected;
  await step('the review preselects green, leaves amber unticked and locks red', async () => {
    await session.click(button('Review every item first →'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    for (const entry of [...GREEN, INSTALLER, TRASH]) assert.equal(await checked(entry.name), true, `${entry.name} is preselected`);
    assert.equal(await checked(ODD.name), true, `${ODD.name} is preselected`);
    // Its path is shown as text, never as its wire form.
    assert.equal((await session.findAll(`//*[@title=${xpathText(`~/${ODD.shown}`)}]`)).length, 1);
    for (const entry of [...AMBER_TICKED, AMBER_LEFT]) assert.equal(await checked(entry.name), false, `${entry.name} starts unticked`);
    // The whitelisted folder is listed, red: its box cannot be ticked.
    const keep = await session.one(checkbox(WHITELISTED.name));
    assert.equal(await session.attribute(keep, 'aria-disabled'), 'true');
    await session.click(checkbox(WHITELISTED.name));
    assert.equal(await checked(WHITELISTED.name), false, 'a red box stays empty when pressed');
    // Mail and Messages are in the protected card, with a lock in place of a box.
    for (const entry of RED) {
      const row = `//section[.//*[normalize-space(.)="Protected, locked by default"]]//*[normalize-space(.)=${JSON.stringify(entry.name)}]`;
      await session.one(row);
      assert.deepEqual(await session.findAll(checkbox(entry.name)), []);
    }
    assert.equal((await session.findAll('//*[@title="Protected. Quvel never selects this"]')).length, RED.length);

    for (const entry of AMBER_TICKED) {
      await session.click(checkbox(entry.name));
      assert.equal(await checked(entry.name), true, `${entry.name} is ticked`);
    }
    // The bar counts what the boxes show.
    selected = await session.run(`
      const boxes = [...document.querySelectorAll('[role="checkbox"][aria-checked="true"]')];
      arguments[0](boxes.map((b) => b.getAttribute('aria-label')));`);
    const bar = await session.text(await session.one(SELECTED_BAR));
    assert.match(bar, new RegExp(` · ${selected.length} items$`));
    await session.screenshot(path.join(out, 'e2e-clean-review.png'));
  });

  let summary;
  let progress;
  await step('"Quvel selected" asks "Empty Trash too?" and the clean ends on its summary', async () => {
    assert.equal(await session.run(OBSERVE, [['clean://progress', 'clean://done']]), true);
    await session.click(button('Quvel selected'));
    // The Trash is selected, so the window asks first, naming what will be deleted for good.
    const dialog = '//*[@role="dialog"]';
    const asked = await session.waitFor(`${dialog}[.//h2[normalize-space(.)="Empty Trash too?"]]`, 10000);
    const [trashShown] = await session.run(SHOWN_BYTES, [[trashSize]]);
    const text = await session.text(asked);
    const named = TRASH.name;
    assert.ok(text.includes(`This clean includes the Trash: ${named} (${trashShown}) will be deleted permanently`), text);
    await session.click(`${dialog}//button[normalize-space(.)="Empty Trash"]`);
    const title = await session.waitFor(
      `//h1[starts-with(normalize-space(.), "All done, ") or starts-with(normalize-space(.), ${xpathText("Couldn't remove ")})]`, 120000);
    const clean = await observed(session, 'clean://done', 10000, 'the clean\'s end');
    [summary] = clean['clean://done'];
    progress = clean['clean://progress'];
    assert.equal(clean['clean://done'].length, 1);
    await session.screenshot(path.join(out, 'e2e-clean-summary.png'));

    // What was sent: exactly the ticked boxes, none of them skipped.
    assert.deepEqual(progress.map((p) => p.name).sort(), [...selected].sort());
    assert.deepEqual(summary.skipped, [], 'nothing was skipped');
    assert.deepEqual(progress.filter((p) => p.verb === 'trashed').map((p) => p.name).sort(), [...AMBER_TICKED, INSTALLER].map((e) => e.name).sort());
    assert.ok(progress.every((p) => p.verb === 'trashed' || p.verb === 'freed'));
    // The figures on screen are the summary's.
    const figure = async (label) => session.text(await session.one(`//*[normalize-space(.)=${JSON.stringify(label)}]/following-sibling::*[1]`));
    const [freed, trashed] = await session.run(SHOWN_BYTES, [[summary.freed_bytes, summary.trashed_bytes]]);
    assert.equal(await figure('Freed instantly'), freed);
    assert.equal(await figure('Moved to Trash'), trashed);
    // The headline is what left the disk; what went to the Trash is named on its card.
    assert.equal(await session.text(title), `All done, ${freed} freed`);
    assert.deepEqual(await session.findAll(byText('Skipped, nothing hidden')), []);
  });

  await step('"Done" leads back to the review, which lists only what was kept', async () => {
    await session.click(button('Done'));
    await session.waitFor(byText('Review what gets removed', 'h1'));
    for (const entry of [...GREEN, INSTALLER, TRASH, ...AMBER_TICKED, ODD]) assert.deepEqual(await session.findAll(checkbox(entry.name)), [], `${entry.name} left the list`);
    for (const entry of [AMBER_LEFT, WHITELISTED]) assert.equal(await checked(entry.name), false, `${entry.name} is still listed, unticked`);
    const bar = await session.text(await session.one(SELECTED_BAR));
    assert.match(bar, / · 0 items$/);
    assert.equal(await session.attribute(await session.one(button('Quvel selected')), 'disabled'), 'true');
  });

  await step('on disk: green gone, the installer and ticked amber in the Trash, red, whitelisted and unticked amber untouched', async () => {
    for (const entry of [...GREEN, INSTALLER, TRASH, ...AMBER_TICKED]) assert.equal(exists(at(entry.item)), false, `${entry.item} left its place`);
    assert.equal(exists(oddFolder()), false, `${ODD.shown} left its place`);
    for (const entry of [...AMBER_TICKED, INSTALLER]) {
      const name = path.basename(entry.item);
      for (const [relative, bytes] of entry.files.filter(([f]) => f.startsWith(`${entry.item}/`) || f === entry.item)) {
        const moved = at(path.join('.Trash', name, path.relative(entry.item, relative)));
        assert.ok(content(relative, bytes).equals(fs.readFileSync(moved)), `${relative} is whole in the Trash`);
      }
    }
    assert.ok(exists(at('Projects/webapp/package.json')), 'the project around node_modules stays');
    for (const entry of [...RED, WHITELISTED, AMBER_LEFT]) assert.deepEqual(tree(entry.item), before[entry.item], `${entry.item} is untouched`);
  });

  await step('the history log holds a line for each item and the summary\'s DONE line', async () => {
    const lines = history();
    const byOp = (op) => lines.filter((l) => l.op === op);
    const entry = (e) => [e.name, e.path];
    for (const e of [...GREEN, TRASH]) assert.ok(byOp('FREE').some((l) => l.path === at(e.item) && l.name === e.name), `a FREE line for ${e.item}`);
    // The history is text: the path as the user reads it.
    assert.ok(byOp('FREE').some((l) => l.path === at(ODD.shown) && l.name === ODD.name), `a FREE line for ${ODD.shown}`);
    assert.deepEqual(byOp('TRASH').map(entry).sort(), [...AMBER_TICKED, INSTALLER].map((e) => [e.name, at(e.item)]).sort());
    // One line per item the clean was sent, as its progress said.
    assert.deepEqual(lines.filter((l) => l.op !== 'DONE').map((l) => [l.op, l.name, l.path, l.bytes]),
      progress.map((p) => [p.verb === 'trashed' ? 'TRASH' : 'FREE', p.name, shownPath(p.path), p.size]));
    assert.equal(byOp('SKIP').length, 0);
    const [done] = byOp('DONE');
    assert.equal(byOp('DONE').length, 1);
    assert.equal(done.detail, `${summary.freed_bytes} freed · ${summary.trashed_bytes} to Trash · ${summary.skipped.length} skipped`);
    assert.equal(done.bytes, summary.freed_bytes + summary.trashed_bytes);
    const sum = (op) => byOp(op).reduce((total, l) => total + l.bytes, 0);
    assert.equal(sum('FREE'), summary.freed_bytes);
    assert.equal(sum('TRASH'), summary.trashed_bytes);
  });

  await step('Documents: what the linked Desktop holds is one file each; the real copy goes to the Trash', async () => {
    const rowAt = (text) => `//*[@role="checkbox" and .//*[contains(normalize-space(.), ${xpathText(text)})]]`;
    await session.click(nav('Documents'));
    await session.waitFor('//h1[starts-with(normalize-space(.), "Documents")]');
    await session.waitFor(byRole('checkbox', 'film.mov'), 60000);
    assert.equal((await session.findAll(byRole('checkbox', 'film.mov'))).length, 1, 'Large Files lists the film once');
    await session.click('//*[@role="tab" and normalize-space(.)="Duplicates"]');
    await session.waitFor(rowAt('Newest copy, kept · ~/Documents/budget.xlsx'));
    assert.deepEqual(await session.findAll(rowAt('plan.key')), [], 'a file reached twice is no copy of itself');
    await session.click(rowAt('Duplicate copy · ~/Downloads/budget.xlsx'));
    await session.click(button('Move to Trash'));
    const dialog = '//*[@role="dialog"]';
    await session.waitFor(`${dialog}//h2[normalize-space(.)="1 item to Trash?"]`);
    await session.click(`${dialog}//button[normalize-space(.)="Move to Trash"]`);
    await session.waitFor('//h1[starts-with(normalize-space(.), "All done, ")]', 60000);
    assert.equal(exists(at(COPIES[1])), false, 'the ticked copy left Downloads');
    assert.equal(fs.readFileSync(at('.Trash/budget.xlsx')).equals(Buffer.alloc(1_500_000, 'b')), true, 'the copy is in the Trash');
    assert.equal(exists(at(COPIES[0])), true, 'the kept copy stays');
    assert.equal(exists(at(LINKED.file)), true, 'the linked Desktop keeps its file');
    assert.equal(fs.lstatSync(at('Desktop')).isSymbolicLink(), true, 'the Desktop is still the link');
  });

  await session.end();
  await driver.stop();

  await step('no process reached a network address; the program spoke only to the driver', async () => {
    const { calls, programs } = networkCalls(trace);
    assert.ok(programs.has(program), `the trace follows the program (${[...programs].join(', ')})`);
    assert.deepEqual(calls.filter(leavesMachine).map((c) => `${c.program}: ${c.line}`), []);
    // The automation channel: the program listens on the loopback port the driver connects
    // to, and its own processes join it there. Nothing of the program uses any other port.
    const driverPorts = new Set(
      calls.filter((c) => c.program === '/usr/bin/WebKitWebDriver' && c.call === 'connect').flatMap((c) => c.ports));
    const own = calls.filter((c) => c.program !== '/usr/bin/WebKitWebDriver' && c.families.some((f) => INET_FAMILIES.has(f)));
    const inet = calls.filter((c) => c.families.some((f) => INET_FAMILIES.has(f))).slice(0, 12);
    assert.ok(own.length > 0 && driverPorts.size > 0,
      `the automation channel shows in the trace; its internet calls:\n${inet.map((c) => `${c.program}: ${c.line}`).join('\n')}`);
    assert.deepEqual(own.filter((c) => c.ports.some((p) => !driverPorts.has(p))).map((c) => `${c.program}: ${c.line}`), []);
  });
}

// On a failure, what the window showed.
await runShowingFailure(main, () => session);
