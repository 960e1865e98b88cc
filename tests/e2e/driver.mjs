// What the end-to-end tests of the real program share: a temporary home that every started
// program gets as HOME and TMPDIR, child processes that die with the test, WebKit's own
// WebDriver over plain HTTP on loopback, element look-ups by visible text and role, and the
// step runner with its closing line.
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function argument(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return process.argv[at + 1];
}

// The limits are an idle machine's; these run beside the whole suite, on CI on two cores and
// beside other builds, so each is stretched for a machine four times busier than its cores. A
// wait that is met ends at once, so only a failure pays for the margin.
const PATIENCE = 4;

// An element the page replaced while the driver looked it up or read it: the page is still
// drawing, so a wait asks again.
const STALE = 'stale element reference';

export async function waitFor(condition, ms, what) {
  const end = Date.now() + ms * PATIENCE;
  for (;;) {
    let value;
    try {
      value = await condition();
    } catch (error) {
      if (error.webdriver !== STALE) throw error;
    }
    if (value) return value;
    assert.ok(Date.now() < end, `timed out waiting for ${what}`);
    await sleep(100);
  }
}

export async function freePort() {
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

// The environment's own data and cache folders would lead the program's web storage out of
// the temporary home, and an inspector address would open a port of its own.
const LEAKING = [
  'WEBKIT_INSPECTOR_SERVER',
  'WEBKIT_INSPECTOR_HTTP_SERVER',
  'XDG_DATA_HOME',
  'XDG_CACHE_HOME',
  'XDG_CONFIG_HOME',
  'XDG_STATE_HOME',
];

// Never the real home: everything a started program writes lands below `root`.
export function harness(prefix) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const home = path.join(root, 'home');
  const tmp = path.join(root, 'tmp');
  fs.mkdirSync(home);
  fs.mkdirSync(tmp);
  const env = { ...process.env, HOME: home, TMPDIR: tmp };
  for (const name of LEAKING) delete env[name];

  const children = new Set();
  function start(file, args, extra = {}) {
    // A group of its own, so that ending it ends whatever it started too (a traced driver's
    // tracees are not ended with their tracer).
    const child = spawn(file, args, { env: { ...env, ...extra }, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    child.output = '';
    child.stdout.on('data', (d) => { child.output += d; });
    child.stderr.on('data', (d) => { child.output += d; });
    child.ended = once(child, 'exit').then(([code, signal]) => ({ code, signal }));
    children.add(child);
    child.ended.then(() => children.delete(child));
    return child;
  }
  async function ended(child, ms, what) {
    const result = await Promise.race([child.ended, sleep(ms * PATIENCE).then(() => null)]);
    assert.ok(result, `${what}: the program did not end within ${ms * PATIENCE} ms\n${child.output}`);
    return result;
  }
  function xdotool(...args) {
    return execFileSync('xdotool', args, { env, encoding: 'utf8', timeout: 30000, stdio: ['ignore', 'pipe', 'pipe'] }).trim();
  }
  // The ids of the shown top-level windows titled exactly "Quvel".
  function shownWindows() {
    try {
      return xdotool('search', '--onlyvisible', '--name', '^Quvel$').split('\n').filter(Boolean);
    } catch {
      return [];
    }
  }
  // Every process still running with this home besides the test itself: web processes and
  // tools outlive their group and go on writing below the home as they end.
  function processesOfHome() {
    const found = [];
    for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n) && Number(n) !== process.pid)) {
      try {
        // A zombie holds nothing, and its parent may never reap it.
        const state = fs.readFileSync(`/proc/${pid}/stat`, 'latin1').replace(/^.*\) /s, '')[0];
        if (state === 'Z') continue;
        if (fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`HOME=${home}`)) found.push(Number(pid));
      } catch {
        // Gone already, or not ours to read.
      }
    }
    return found;
  }
  function cleanup() {
    for (const child of children) {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        child.kill('SIGKILL');
      }
    }
    for (const pid of processesOfHome()) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Ended meanwhile.
      }
    }
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  return { root, home, tmp, env, start, ended, xdotool, shownWindows, processesOfHome, cleanup };
}

// An XPath string literal for any text, quotes included.
export function xpathText(text) {
  if (!text.includes('"')) return `"${text}"`;
  if (!text.includes("'")) return `'${text}'`;
  return `concat(${text.split('"').map((part) => `"${part}"`).join(', \'"\', ')})`;
}
// Elements by what a person reads: a button by its label, anything by its role and name.
export const byText = (text, tag = '*') => `//${tag}[normalize-space(.)=${xpathText(text)}]`;
export const button = (label) => byText(label, 'button');
export const byRole = (role, name) =>
  name === undefined ? `//*[@role="${role}"]` : `//*[@role="${role}" and @aria-label=${xpathText(name)}]`;
export const checkbox = (name) => byRole('checkbox', name);
// A sidebar entry by the start of its label (a badge may follow it).
export const nav = (label) => `//nav//button[starts-with(normalize-space(.), ${JSON.stringify(label)})]`;
// What a screen shows in place of itself when it failed to draw.
export const ERROR_BOUNDARY = byText('This screen ran into a problem');

// WebKitWebDriver on a free loopback port. With `traceTo`, the driver and everything it starts
// (the program, its web and network processes, the tools they run) run under strace, which
// writes each network call, each program start and each thread's end to that file.
export async function startDriver(h, { traceTo } = {}) {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const driverArgs = [`--port=${port}`];
  let process_;
  if (traceTo) {
    assert.ok(fs.existsSync('/usr/bin/strace'), 'strace is needed to watch the sockets (scripts/setup installs it)');
    process_ = h.start('/usr/bin/strace', [
      '-f', '-q', '--seccomp-bpf', '-s', '300', '-o', traceTo,
      '-e', 'trace=execve,clone,clone3,fork,vfork,connect,bind,sendto,sendmsg,sendmmsg',
      '-e', 'signal=none',
      '/usr/bin/WebKitWebDriver', ...driverArgs,
    ]);
  } else {
    process_ = h.start('/usr/bin/WebKitWebDriver', driverArgs);
  }

  async function wd(method, route, body) {
    const response = await fetch(url + route, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) {
      throw Object.assign(new Error(`${method} ${route}: ${JSON.stringify(json.value)}`), { webdriver: json.value?.error });
    }
    return json.value;
  }
  await waitFor(async () => {
    try {
      return (await wd('GET', '/status')).ready;
    } catch {
      return false;
    }
  }, 20000, 'WebKitWebDriver');

  async function newSession(program, args = ['--automation']) {
    const value = await wd('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args } } },
    });
    return session(wd, value.sessionId);
  }

  // The driver itself ends on SIGTERM; under strace the tracer follows once its last tracee
  // has gone.
  async function stop() {
    if (traceTo) {
      const driverPid = await waitFor(() => childPids(process_.pid)[0], 5000, 'the traced driver');
      process.kill(driverPid, 'SIGTERM');
    } else {
      process_.kill('SIGTERM');
    }
    const result = await h.ended(process_, 15000, 'WebKitWebDriver');
    // What the driver started goes with it: a program it drove must not outlive the run.
    try {
      process.kill(-process_.pid, 'SIGKILL');
    } catch {
      // The group has ended already.
    }
    return result;
  }
  return { port, url, wd, newSession, stop, process: process_ };
}

function childPids(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

function session(wd, id) {
  const base = `/session/${id}`;
  const run = (script, args = []) => wd('POST', `${base}/execute/async`, { script, args });
  const findAll = async (xpath) =>
    (await wd('POST', `${base}/elements`, { using: 'xpath', value: xpath })).map((e) => e[ELEMENT]);
  const one = async (xpath) => {
    const found = await findAll(xpath);
    assert.equal(found.length, 1, `exactly one element for ${xpath}, found ${found.length}`);
    return found[0];
  };
  // WebDriver reads a fading element's text as empty and may click beside a moving one: wait
  // until the page's finite animations (fades, pops, dialogs) have run.
  const settle = () =>
    waitFor(() => wd('POST', `${base}/execute/sync`, {
      script: `return document.getAnimations().every((a) =>
        a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity);`,
      args: [],
    }), 10000, 'the page\'s animations to end');
  const self = {
    id,
    run,
    url: () => wd('GET', `${base}/url`),
    // The program's pages the driver reaches (the main window's and the menu-bar panel's),
    // and moving the session to one of them.
    handles: () => wd('GET', `${base}/window/handles`),
    switchTo: (handle) => wd('POST', `${base}/window`, { handle }),
    // The handles of the main window's page and the panel's, told apart by their addresses.
    async pages() {
      const found = {};
      for (const handle of await self.handles()) {
        found[(await self.on(handle, self.url)).includes('panel=1') ? 'panel' : 'main'] = handle;
      }
      assert.ok(found.main && found.panel, `both pages are reachable: ${JSON.stringify(found)}`);
      return found;
    },
    // Runs `body` on the page of `handle`, then goes back to the page the session was on.
    async on(handle, body) {
      const back = await wd('GET', `${base}/window`);
      await self.switchTo(handle);
      try {
        return await body();
      } finally {
        await self.switchTo(back);
      }
    },
    title: () => wd('GET', `${base}/title`),
    findAll,
    one,
    // Waits until exactly one element matches, and answers it.
    async waitFor(xpath, ms = 20000) {
      return waitFor(async () => {
        const found = await findAll(xpath);
        return found.length === 1 ? found[0] : null;
      }, ms, xpath);
    },
    // As a person would: scrolled to the middle first, where no sticky bar covers it; looked up
    // again when the page replaced it meanwhile (a replaced element is never clicked).
    click: (xpath) =>
      waitFor(async () => {
        await settle();
        const element = await one(xpath);
        await wd('POST', `${base}/execute/sync`, {
          script: "arguments[0].scrollIntoView({ block: 'center', inline: 'center' });",
          args: [{ [ELEMENT]: element }],
        });
        await wd('POST', `${base}/element/${element}/click`, {});
        return element;
      }, 10000, `a click on ${xpath}`),
    settle,
    async text(element) {
      await settle();
      return wd('GET', `${base}/element/${element}/text`);
    },
    // When the main window's first frame was painted, in milliseconds since the epoch (the
    // page's start-up mark), once the page has set it.
    firstPaint: (ms = 20000) =>
      waitFor(() => wd('POST', `${base}/execute/sync`, { script: FIRST_PAINT, args: [] }), ms, 'the first paint'),
    attribute: (element, name) => wd('GET', `${base}/element/${element}/attribute/${name}`),
    // Whether the one box at `xpath` is ticked.
    async checked(xpath) {
      return (await self.attribute(await one(xpath), 'aria-checked')) === 'true';
    },
    // The window as the display shows it, saved as PNG. Read from the display rather than
    // through WebDriver, whose screenshot waits for a compositing frame that views drawn
    // without GL compositing never send.
    async screenshot(file) {
      await settle();
      const { x, y, width, height } = await wd('GET', `${base}/window/rect`);
      const png = execFileSync('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '+repage', 'png:-'],
        { timeout: 30000, maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'pipe'] });
      assert.equal(png.subarray(1, 4).toString(), 'PNG');
      fs.writeFileSync(file, png);
    },
    // Ending a session right after a refused navigation can race the driver's own
    // bookkeeping; asking for the window first settles it.
    async end() {
      await wd('GET', `${base}/window/handles`);
      return wd('DELETE', base);
    },
  };
  return self;
}

// The page's start-up mark (ui/src/startup.js) as a time since the epoch, or null before it.
const FIRST_PAINT = `
  const [mark] = performance.getEntriesByName('quvel:first-paint');
  return mark ? performance.timeOrigin + mark.startTime : null;`;

// The front end's invoke, as the page would call it.
export const INVOKE = `
  const done = arguments[arguments.length - 1];
  const invoke = async (cmd, args = {}) => {
    const reply = await window.webkit.messageHandlers.quvel.postMessage({ kind: 'invoke', cmd, args });
    if (!reply.ok) throw reply.error;
    return reply.value;
  };
  invoke(arguments[0]).then((value) => done({ resolved: value }), (reason) => done({ rejected: reason }));`;

// Byte counts as the page shows them: decimal units, in the locale the page formats with
// (the system's language when it names a locale, else en-US), by the page's own Intl.
export const SHOWN_BYTES = `
  const [counts, done] = arguments;
  const system = navigator.language || 'en-US';
  let locale = 'en-US';
  try {
    if (Intl.getCanonicalLocales(system).length > 0) locale = system;
  } catch {}
  const f = (v, digits) => new Intl.NumberFormat(locale, { minimumFractionDigits: digits, maximumFractionDigits: digits }).format(v);
  const shown = (n) => n >= 1e9 ? f(n / 1e9, 1) + ' GB' : n >= 1e6 ? f(n / 1e6, 0) + ' MB' : n >= 1e3 ? f(n / 1e3, 0) + ' KB' : f(n, 0) + ' B';
  done(counts.map(shown));`;

// Records the payloads of `events` as the page receives them, beside the page's own listeners;
// OBSERVED answers them, or null until `last` has arrived.
export const OBSERVE = `
  const [events, done] = arguments;
  const post = (message) => window.webkit.messageHandlers.quvel.postMessage(message);
  window.__e2e = Object.fromEntries(events.map((event) => [event, []]));
  const keep = (event) =>
    post({ kind: 'listen', event }).then((reply) =>
      window.__quvel.listeners.set(reply.value, (record) => window.__e2e[event].push(record.payload)));
  Promise.all(events.map(keep)).then(() => done(true), (e) => done(String(e)));`;
export const OBSERVED = `
  const [last, done] = arguments;
  done(window.__e2e[last].length > 0 ? window.__e2e : null);`;
// Waits until `last` has arrived, and answers every observed event's payloads.
export const observed = (session, last, ms, what) => waitFor(() => session.run(OBSERVED, [last]), ms, what);

// Records every command the page has refused from here on, beside the page's own handling;
// REFUSED answers them as [command, sentence] pairs.
export const WATCH_REFUSALS = `
  const done = arguments[arguments.length - 1];
  const handler = window.webkit.messageHandlers.quvel;
  const original = handler.postMessage.bind(handler);
  window.__refused = [];
  handler.postMessage = async (message) => {
    const reply = await original(message);
    if (message?.kind === 'invoke' && reply?.ok !== true) window.__refused.push([message.cmd, reply?.error]);
    return reply;
  };
  done(handler.postMessage !== original);`;
export const REFUSED = 'arguments[arguments.length - 1](window.__refused);';

// Named steps, each printed as it passes; `run` prints the closing line and cleans up.
export function steps() {
  const passed = [];
  async function step(name, body) {
    process.stdout.write(`- ${name} ... `);
    await body();
    passed.push(name);
    process.stdout.write('ok\n');
  }
  async function run(main, h) {
    try {
      await main();
      console.log(`${passed.length} steps passed`);
    } catch (error) {
      console.error(`\nFAILED: ${error.stack ?? error}`);
      process.exitCode = 1;
    } finally {
      h.cleanup();
    }
    // A failed step can leave a server or a pipe open that would keep Node waiting for ever.
    process.exit();
  }
  return { step, run };
}
