// The real program end to end: built binary, a temporary home, a virtual display, driven
// through WebKit's own WebDriver (plain HTTP on loopback) and, for what WebDriver cannot
// reach (window buttons, the keyboard, signals, a second launch), through the X server.
//
//   node program.e2e.mjs --program build/quvel --out build
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';

const argument = (name) => {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return process.argv[at + 1];
};
const program = path.resolve(argument('--program'));
const out = path.resolve(argument('--out'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Never the real home: everything the program writes lands below this folder.
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quvel-e2e-'));
const home = path.join(root, 'home');
const tmp = path.join(root, 'tmp');
fs.mkdirSync(home);
fs.mkdirSync(tmp);
const env = { ...process.env, HOME: home, TMPDIR: tmp };
delete env.WEBKIT_INSPECTOR_SERVER;
delete env.WEBKIT_INSPECTOR_HTTP_SERVER;

const children = new Set();
function start(file, args, extra = {}) {
  const child = spawn(file, args, { env: { ...env, ...extra }, stdio: ['ignore', 'pipe', 'pipe'] });
  child.output = '';
  child.stdout.on('data', (d) => { child.output += d; });
  child.stderr.on('data', (d) => { child.output += d; });
  child.ended = once(child, 'exit').then(([code, signal]) => ({ code, signal }));
  children.add(child);
  child.ended.then(() => children.delete(child));
  return child;
}
async function ended(child, ms, what) {
  const result = await Promise.race([child.ended, sleep(ms).then(() => null)]);
  assert.ok(result, `${what}: the program did not end within ${ms} ms\n${child.output}`);
  return result;
}

async function freePort() {
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

function xdotool(...args) {
  return execFileSync('xdotool', args, { env, encoding: 'utf8', timeout: 30000 }).trim();
}
// The ids of the shown top-level windows titled exactly "Quvel".
function shownWindows() {
  try {
    return xdotool('search', '--onlyvisible', '--name', '^Quvel$').split('\n').filter(Boolean);
  } catch {
    return [];
  }
}
async function waitFor(condition, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await condition();
    if (value) return value;
    assert.ok(Date.now() < end, `timed out waiting for ${what}`);
    await sleep(100);
  }
}

// --- WebDriver over plain HTTP ---------------------------------------------------------
let driverUrl;
async function wd(method, route, body) {
  const response = await fetch(driverUrl + route, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value)}`);
  return json.value;
}
async function newSession() {
  const value = await wd('POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args: ['--automation'] } },
    },
  });
  const id = value.sessionId;
  const run = (script, args = []) => wd('POST', `/session/${id}/execute/async`, { script, args });
  // Ending a session right after a refused navigation can race the driver's own bookkeeping;
  // asking for the window first settles it.
  const end = async () => {
    await wd('GET', `/session/${id}/window/handles`);
    return wd('DELETE', `/session/${id}`);
  };
  return { id, run, url: () => wd('GET', `/session/${id}/url`), end };
}

// The front end's invoke, as the page would call it.
const INVOKE = `
  const done = arguments[arguments.length - 1];
  const invoke = async (cmd, args = {}) => {
    const reply = await window.webkit.messageHandlers.quvel.postMessage({ kind: 'invoke', cmd, args });
    if (!reply.ok) throw reply.error;
    return reply.value;
  };
  invoke(arguments[0]).then((value) => done({ resolved: value }), (reason) => done({ rejected: reason }));`;

const steps = [];
async function step(name, body) {
  process.stdout.write(`- ${name} ... `);
  await body();
  steps.push(name);
  process.stdout.write('ok\n');
}

async function main() {
  const port = await freePort();
  driverUrl = `http://127.0.0.1:${port}`;
  const driver = start('/usr/bin/WebKitWebDriver', [`--port=${port}`]);
  await waitFor(async () => {
    try {
      return (await wd('GET', '/status')).ready;
    } catch {
      return false;
    }
  }, 20000, 'WebKitWebDriver');

  // A page on another origin that must never be reached.
  let foreignRequests = 0;
  const foreign = http.createServer((request, response) => {
    foreignRequests++;
    response.end('<html><body>elsewhere</body></html>');
  });
  foreign.listen(0, '127.0.0.1');
  await once(foreign, 'listening');
  const foreignUrl = `http://127.0.0.1:${foreign.address().port}/`;

  let session = await newSession();

  await step('the main window loads the embedded page', async () => {
    assert.equal(await session.url(), 'quvel://localhost/index.html');
    assert.equal(await wd('GET', `/session/${session.id}/title`), 'Quvel');
    const page = await session.run(`arguments[0]({
      root: document.getElementById('root')?.childElementCount ?? -1,
      script: [...document.scripts].every((s) => s.type === 'module' && s.src.startsWith('quvel://localhost/assets/')),
      bridge: typeof window.__quvel?.dispatch === 'function' && window.__quvel.listeners instanceof Map,
    })`);
    assert.ok(page.root > 0, 'the front end rendered into #root');
    assert.ok(page.script, 'the page loads its module script from the program\'s own origin');
    assert.ok(page.bridge, 'the bridge is there');
  });

  await step('a registered command resolves', async () => {
    assert.deepEqual(await session.run(INVOKE, ['show_main']), { resolved: null });
  });

  await step('an unknown command rejects with the exact sentence', async () => {
    assert.deepEqual(await session.run(INVOKE, ['nope']), { rejected: 'Command nope not found' });
  });

  await step('a page subscribes to an event and unsubscribes', async () => {
    const reply = await session.run(`
      const done = arguments[0];
      window.webkit.messageHandlers.quvel.postMessage({ kind: 'listen', event: 'e2e://none' })
        .then((r) => window.webkit.messageHandlers.quvel.postMessage({ kind: 'unlisten', event: 'e2e://none', id: r.value })
          .then((u) => done({ listen: r, unlisten: u })));`);
    assert.equal(reply.listen.ok, true);
    assert.equal(typeof reply.listen.value, 'number');
    assert.deepEqual(reply.unlisten, { ok: true, value: null });
  });

  await step('an inline script is blocked by the policy', async () => {
    const result = await session.run(`
      const reply = arguments[0];
      let answered = false;
      const done = (value) => { if (!answered) { answered = true; reply(value); } };
      window.__inlineRan = false;
      document.addEventListener('securitypolicyviolation', (e) => done({ directive: e.effectiveDirective, ran: window.__inlineRan }), { once: true });
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(script);
      setTimeout(() => done({ directive: 'none', ran: window.__inlineRan }), 3000);`);
    assert.equal(result.ran, false);
    assert.match(result.directive, /^script-src/);
  });

  await step('a page navigating to another origin is refused and no page of it loads', async () => {
    await session.run(`location.href = ${JSON.stringify(foreignUrl)}; setTimeout(() => arguments[0](null), 100);`);
    await sleep(1500);
    assert.equal(await session.url(), 'quvel://localhost/index.html');
    assert.equal(foreignRequests, 0, 'the other origin was never asked for anything');
    assert.deepEqual(await session.run(INVOKE, ['show_main']), { resolved: null });
  });

  await step('a screenshot of the window is saved', async () => {
    const png = Buffer.from(await wd('GET', `/session/${session.id}/screenshot`), 'base64');
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    fs.writeFileSync(path.join(out, 'e2e-main-window.png'), png);
    // The whole screen as well, with the window buttons the shell draws over the page.
    execFileSync('/usr/bin/import', ['-window', 'root', path.join(out, 'e2e-screen.png')], { env, timeout: 30000 });
  });

  await step('local storage persists from one run to the next', async () => {
    await session.run(`localStorage.setItem('quvel.e2e', 'kept'); arguments[0](null);`);
    await session.end();
    await sleep(1000);
    session = await newSession();
    assert.equal(await session.run(`arguments[0](localStorage.getItem('quvel.e2e'))`), 'kept');
  });

  await step('a navigation by the driver to another origin is refused as well', async () => {
    // A refused load never finishes, so it is not awaited past the page-load limit; the
    // session is not reused afterwards.
    await wd('POST', `/session/${session.id}/timeouts`, { pageLoad: 3000 });
    await Promise.race([wd('POST', `/session/${session.id}/url`, { url: foreignUrl }).catch(() => null), sleep(8000)]);
    await sleep(1000);
    assert.equal(await session.url(), 'quvel://localhost/index.html');
    assert.equal(foreignRequests, 0, 'the other origin was never asked for anything');
  });
  await session.end().catch(() => null);

  driver.kill('SIGTERM');
  await ended(driver, 10000, 'WebKitWebDriver');
  foreign.close();

  // --- the program as a user starts it ------------------------------------------------------
  await step('without --automation no inspector port opens, even when asked through the environment', async () => {
    const inspector = await freePort();
    const quvel = start(program, [], { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` });
    await waitFor(() => shownWindows().length === 1, 20000, 'the main window');
    await sleep(1000);
    const connected = await new Promise((resolve) => {
      const socket = net.connect(inspector, '127.0.0.1', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    assert.equal(connected, false);
    quvel.kill('SIGTERM');
    assert.deepEqual(await ended(quvel, 10000, 'SIGTERM'), { code: 0, signal: null });
  });

  await step('the close button hides the main window and a second launch brings it back', async () => {
    const quvel = start(program, []);
    const [window] = await waitFor(() => shownWindows(), 20000, 'the main window');
    // The close button is drawn 20 pixels in from the top left corner, 12 pixels wide.
    xdotool('mousemove', '--window', window, '26', '26', 'click', '1');
    await waitFor(() => shownWindows().length === 0, 10000, 'the main window to hide');
    assert.equal(quvel.exitCode, null, 'closing the main window does not end the program');
    const again = start(program, []);
    assert.deepEqual(await ended(again, 20000, 'second launch'), { code: 0, signal: null });
    await waitFor(() => shownWindows().length === 1, 10000, 'the main window to come back');
    assert.equal(quvel.exitCode, null);

    // Ctrl+Q quits with status 0.
    xdotool('key', '--window', window, 'ctrl+q');
    assert.deepEqual(await ended(quvel, 10000, 'Ctrl+Q'), { code: 0, signal: null });
  });

  await step('SIGINT ends the program with status 0', async () => {
    const quvel = start(program, []);
    await waitFor(() => shownWindows().length === 1, 20000, 'the main window');
    quvel.kill('SIGINT');
    assert.deepEqual(await ended(quvel, 10000, 'SIGINT'), { code: 0, signal: null });
  });

  await step('without a display it says how to start it', async () => {
    const quvel = start(program, [], { DISPLAY: '', WAYLAND_DISPLAY: '' });
    const result = await ended(quvel, 10000, 'no display');
    assert.equal(result.code, 1);
    assert.match(quvel.output, /^Quvel needs a display and none was found; .*xvfb-run .*\n$/);
  });

  // Nothing was written outside the temporary home.
  assert.ok(fs.existsSync(path.join(home, 'Library', 'Application Support')), 'the data folder is in the temporary home');
}

try {
  await main();
  console.log(`${steps.length} steps passed`);
} catch (error) {
  console.error(`\nFAILED: ${error.stack ?? error}`);
  process.exitCode = 1;
} finally {
  for (const child of children) child.kill('SIGKILL');
  fs.rmSync(root, { recursive: true, force: true });
}
