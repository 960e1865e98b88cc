// The real program end to end: built binary, a temporary home, a virtual display, driven
// through WebKit's own WebDriver (plain HTTP on loopback) and, for what WebDriver cannot
// reach (window buttons, the keyboard, signals, a second launch), through the X server.
//
//   node program.e2e.mjs --program build/quvel --out build
//
// Run it on a display with its own session bus (tests/support/xvfb-session does both).
import { execFileSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import assert from 'node:assert/strict';
import { argument, freePort, harness, INVOKE, sleep, startDriver, steps, waitFor } from './driver.mjs';

const program = path.resolve(argument('--program'));
const out = path.resolve(argument('--out'));

const h = harness('quvel-e2e-');
const { home, env, start, ended, xdotool, shownWindows } = h;
const { step, run } = steps();

// Whether a web process of the program runs below the temporary home.
const webProcessRuns = () =>
  h.processesOfHome().some((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes('WebKitWebProcess');
    } catch {
      return false;
    }
  });

// Whether the colour `rgb` shows anywhere in the square of `size` pixels at `x`, `y` of a
// window as the display shows it.
function showsColour(window, [x, y, size], rgb) {
  try {
    const pixels = execFileSync('/usr/bin/import', ['-window', window, '-crop', `${size}x${size}+${x}+${y}`, '+repage', 'txt:-'],
      { env, encoding: 'utf8', timeout: 30000, stdio: ['ignore', 'pipe', 'pipe'] });
    return pixels.includes(`srgb(${rgb.join(',')})`);
  } catch {
    return false; // not drawn yet
  }
}

async function main() {
  const driver = await startDriver(h);
  const { wd } = driver;
  const newSession = () => driver.newSession(program);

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
    assert.equal(await session.title(), 'Quvel');
    // React renders in a task of its own after the load, later still on a busy machine.
    await waitFor(() => session.run(`arguments[0](document.getElementById('root')?.childElementCount > 0)`), 30000, 'the first render');
    const page = await session.run(`arguments[0]({
      root: document.getElementById('root')?.childElementCount ?? -1,
      script: [...document.scripts].every((s) => s.type === 'module' && s.src.startsWith('quvel://localhost/assets/')),
      bridge: typeof window.__quvel?.dispatch === 'function' && window.__quvel.listeners instanceof Map,
    })`);
    assert.ok(page.root > 0, 'the front end rendered into #root');
    assert.ok(page.script, 'the page loads its module script from the program\'s own origin');
    assert.ok(page.bridge, 'the bridge is there');
    assert.ok(await session.firstPaint() > 0, 'the page marks its first paint');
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
    // Nothing marks a navigation refused: this is the time a wrongly allowed one has to reach
    // the other origin, many times what it takes on an idle machine.
    await sleep(1500);
    assert.equal(await session.url(), 'quvel://localhost/index.html');
    assert.equal(foreignRequests, 0, 'the other origin was never asked for anything');
    assert.deepEqual(await session.run(INVOKE, ['show_main']), { resolved: null });
  });

  await step('a screenshot of the window is saved', async () => {
    await session.screenshot(path.join(out, 'e2e-main-window.png'));
    // The whole screen as well, with the window buttons the shell draws over the page.
    execFileSync('/usr/bin/import', ['-window', 'root', path.join(out, 'e2e-screen.png')], { env, timeout: 30000 });
  });

  await step('local storage persists from one run to the next', async () => {
    await session.run(`localStorage.setItem('quvel.e2e', 'kept'); arguments[0](null);`);
    await session.end();
    // The next program starts once this one and its web processes have ended: one still ending
    // holds the application's name on the bus, and its storage may not be written yet.
    await waitFor(() => h.processesOfHome().every((pid) => pid === driver.process.pid), 30000, 'the first session\'s program to end');
    session = await newSession();
    assert.equal(await session.run(`arguments[0](localStorage.getItem('quvel.e2e'))`), 'kept');
  });

  await step('a navigation by the driver to another origin is refused as well', async () => {
    // A refused load never finishes, so it is not awaited past the page-load limit; the
    // session is not reused afterwards.
    await wd('POST', `/session/${session.id}/timeouts`, { pageLoad: 3000 });
    await Promise.race([wd('POST', `/session/${session.id}/url`, { url: foreignUrl }).catch(() => null), sleep(8000)]);
    await sleep(1000); // for a wrongly allowed load to reach the other origin, as above
    assert.equal(await session.url(), 'quvel://localhost/index.html');
    assert.equal(foreignRequests, 0, 'the other origin was never asked for anything');
  });
  await session.end().catch(() => null);

  await driver.stop();
  foreign.close();
  // The driver's program must be gone before the program is started by hand: one still ending
  // holds the application's name on the bus, and a new launch would only hand over to it.
  await waitFor(() => h.processesOfHome().length === 0, 30000, "the driver's program to end");

  // --- the program as a user starts it ------------------------------------------------------
  await step('without --automation no inspector port opens, even when asked through the environment', async () => {
    const inspector = await freePort();
    const quvel = start(program, [], { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` });
    await waitFor(() => shownWindows().length === 1, 20000, 'the main window');
    // By the time the page runs, an inspector server would have opened long since.
    await waitFor(webProcessRuns, 20000, "the main window's page to start");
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
    // The main window is the large one: a tooltip of the window buttons carries its title too.
    const width = (w) => {
      try { return Number(/Geometry: (\d+)x/.exec(xdotool('getwindowgeometry', w))?.[1] ?? 0); } catch { return 0; }
    };
    const mainWindow = () => shownWindows().find((w) => width(w) > 400);
    const window = await waitFor(mainWindow, 20000, 'the main window');
    // Closed once the program has started its page, as a person would: its web process runs,
    // and the close button, drawn about 20 pixels in from the top left corner and 12 pixels
    // wide, shows in its red.
    await waitFor(webProcessRuns, 20000, "the main window's page to start");
    await waitFor(() => showsColour(window, [20, 20, 20], [255, 95, 87]), 20000, 'the close button to be drawn');
    xdotool('mousemove', '--window', window, '26', '26', 'click', '1');
    xdotool('mousemove', '900', '900');
    await waitFor(() => !shownWindows().includes(window), 10000, 'the main window to hide');
    assert.equal(quvel.exitCode, null, 'closing the main window does not end the program');
    const again = start(program, []);
    assert.deepEqual(await ended(again, 20000, 'second launch'), { code: 0, signal: null });
    await waitFor(() => shownWindows().includes(window), 30000, 'the main window to come back').catch((error) => {
      let named = '';
      try { named = xdotool('search', '--name', 'Quvel').split('\n').map((w) => `${w} ${xdotool('getwindowname', w)}`).join('; '); } catch {}
      throw new Error(`${error.message} (shown: ${shownWindows().length}; windows: ${named})\nfirst launch:\n${quvel.output}\nsecond launch:\n${again.output}`);
    });
    assert.equal(quvel.exitCode, null);

    // Ctrl+Q quits with status 0. The program can be gone on the key's press, before xdotool
    // sends the release to its window, so xdotool's complaint about that window is no failure.
    try { xdotool('key', '--window', window, 'ctrl+q'); } catch {}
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

await run(main, h);
