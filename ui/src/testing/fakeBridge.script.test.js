// @vitest-environment node
// The fake as browser tests use it: one plain script, no module loader.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { afterAll, expect, it } from 'vitest';

const out = mkdtempSync(join(tmpdir(), 'quvel-fake-'));
afterAll(() => rmSync(out, { recursive: true, force: true }));

it('builds into a script that installs the fake on window', async () => {
  await build({
    configFile: new URL('../../vite.fake.config.js', import.meta.url).pathname,
    logLevel: 'silent',
    build: { outDir: out },
  });
  const code = readFileSync(join(out, 'fake-bridge.js'), 'utf8');
  expect(code).not.toMatch(/^\s*(import|export)\s/m);

  const window = {};
  const QuvelFake = new Function('window', `${code}\nreturn QuvelFake;`)(window);
  const fake = QuvelFake.installFakeBridge({ home: '/Users/bob' });
  const quvel = window.webkit.messageHandlers.quvel;
  expect(await quvel.postMessage({ kind: 'invoke', cmd: 'home_dir', args: {} })).toEqual({ ok: true, value: '/Users/bob' });
  const listened = await quvel.postMessage({ kind: 'listen', event: 'scan://done' });
  const seen = [];
  window.__quvel.listeners.set(listened.value, (r) => seen.push(r));
  fake.emit('scan://done', { total_bytes: 0 });
  expect(seen).toEqual([{ event: 'scan://done', id: listened.value, payload: { total_bytes: 0 } }]);
});
