// @vitest-environment node
// Who may reach the native side and the store: the data hooks call `api`,
// layouts and parts take props, a screen's model stays pure (nothing it
// imports, however far down, reaches api.js), only a screen's layout and its
// hooks take the store, and bridge.js is reached through api.js but for two
// doors. The menu-bar panel keeps the screens' rules. The page's entry
// reaches nothing of the tests' own (testing/), and the built page holds none
// of it.
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { describe, expect, it } from 'vitest';
import { DEFAULT_HOME } from './testing/fakeData.js';

const SRC = dirname(fileURLToPath(import.meta.url));
const UI = dirname(SRC);
const API = join(SRC, 'api.js');
const BRIDGE = join(SRC, 'bridge.js');
const ENTRY = join(SRC, 'main.jsx');
const TESTING = join(SRC, 'testing');

// Each screen's folder, the panel's among them.
const SCREEN_FOLDERS = [
  ...readdirSync(join(SRC, 'screens'), { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => join(SRC, 'screens', entry.name)),
  join(SRC, 'panel'),
];

function sources(folder = SRC) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.jsx?$/.test(entry.name) && !/\.test\.jsx?$/.test(entry.name) ? [path] : [];
  });
}

// The files below SRC that a pattern of import.meta.glob matches.
function globbed(file, pattern) {
  const absolute = resolve(dirname(file), pattern);
  const wild = absolute.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*\*\/?/g, '\0').replace(/\*/g, '[^/]*');
  const matches = new RegExp(`^${wild.replace(/\0/g, '(?:.*/)?')}$`);
  return sources().filter((f) => matches.test(f));
}

// The modules a file names: its static imports and re-exports, its dynamic imports, and the
// files its import.meta.glob patterns match.
function importsOf(file) {
  const text = readFileSync(file, 'utf8');
  const named = [...text.matchAll(/^(?:import|export)\s[^;]*?from\s+'(\.[^']+)'|^import\s+'(\.[^']+)'|\bimport\(\s*'(\.[^']+)'/gms)];
  const globs = [...text.matchAll(/import\.meta\.glob\(\s*'(\.[^']+)'/g)];
  return [...named.map((m) => resolve(dirname(file), m[1] ?? m[2] ?? m[3])), ...globs.flatMap((m) => globbed(file, m[1]))];
}

// The chain of imports from `file` to the first module `reached(module)` holds, or null
// when none leads there.
function pathTo(file, reached) {
  const cameFrom = new Map([[file, null]]);
  const queue = [file];
  while (queue.length > 0) {
    const current = queue.shift();
    for (const next of importsOf(current)) {
      if (cameFrom.has(next)) continue;
      cameFrom.set(next, current);
      if (reached(next)) {
        const chain = [];
        for (let at = next; at; at = cameFrom.get(at)) chain.unshift(relative(SRC, at));
        return chain.join(' -> ');
      }
      queue.push(next);
    }
  }
  return null;
}

const pathToApi = (file) => pathTo(file, (module) => module === API);
const isTesting = (module) => module.startsWith(`${TESTING}/`);

// The page as the build makes it, in memory: its scripts, the modules that went into them, and
// those of the first script alone.
let built = null;
async function builtPage() {
  built ??= build({ root: UI, configFile: join(UI, 'vite.config.js'), logLevel: 'silent', build: { write: false } }).then((out) => {
    const chunks = (Array.isArray(out) ? out : [out]).flatMap((o) => o.output).filter((o) => o.type === 'chunk');
    const first = chunks.find((c) => c.isEntry);
    return { code: chunks.map((c) => c.code).join('\n'), modules: chunks.flatMap((c) => c.moduleIds), first: first.moduleIds };
  });
  return built;
}

// A file's code without its comments, so that a word in a comment is not taken for code.
const codeOf = (file) =>
  readFileSync(file, 'utf8')
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/(^|[^:'"`])\/\/.*$/gm, '$1');

// A part that takes the store, or its state record `s` (destructured, or read as `s.field`).
const takesStore = (code) => /\bstore\b/.test(code) || /\(\{\s*s\s*[,}]/.test(code) || /(?<![\w.'"$])s\.[A-Za-z_]/.test(code);

describe('the layers of the front end', () => {
  const files = sources();

  it('no layout or part imports api.js', () => {
    const jsx = files.filter((f) => f.endsWith('.jsx') && importsOf(f).includes(API));
    expect(jsx.map((f) => relative(SRC, f))).toEqual([]);
  });

  it('no model reaches api.js, directly or through another module', () => {
    const models = files.filter((f) => f.endsWith('/model.js'));
    expect(models.length).toBeGreaterThan(5);
    expect(models.map(pathToApi).filter(Boolean)).toEqual([]);
  });

  it("no part outside a screen's Screen.jsx or hook takes the store", () => {
    // The window shell's App.jsx makes the store; a screen's layout hands its parts figures and callbacks.
    const layouts = new Set([join(SRC, 'shell', 'App.jsx'), ...SCREEN_FOLDERS.map((folder) => join(folder, 'Screen.jsx'))]);
    const own = (f) => !layouts.has(f) && f !== join(SRC, 'main.jsx') && !f.startsWith(join(SRC, 'testing'));
    const parts = files.filter((f) => f.endsWith('.jsx') && own(f));
    expect(parts.length).toBeGreaterThan(50);
    expect(parts.filter((f) => takesStore(codeOf(f))).map((f) => relative(SRC, f))).toEqual([]);
  });

  it("reaches bridge.js through api.js, but for the title strip's window moves and the settings folder picker", () => {
    const doors = files.filter((f) => importsOf(f).includes(BRIDGE)).map((f) => relative(SRC, f));
    expect(doors.sort()).toEqual(['api.js', 'screens/settings/useSettings.js', 'shell/TitleBar.jsx']);
  });

  it('keeps the panel to the rules of the screens: a folder with its layout, Screen.jsx, and its states, states.js', () => {
    expect(SCREEN_FOLDERS.length).toBeGreaterThan(15);
    const missing = SCREEN_FOLDERS.flatMap((folder) => ['Screen.jsx', 'states.js'].map((name) => join(folder, name)));
    expect(missing.filter((f) => !files.includes(f)).map((f) => relative(SRC, f))).toEqual([]);
  });

  it("reaches nothing of the tests' own from the page's entry, however far down", () => {
    expect(pathTo(ENTRY, isTesting)).toBeNull();
    // The walk itself finds a module of testing/ where one is named.
    expect(pathTo(join(SRC, 'layers.test.js'), isTesting)).toBe('layers.test.js -> testing/fakeData.js');
  });

  it("ships a page that holds nothing of testing/: none of its modules, none of the fake's records", async () => {
    const page = await builtPage();
    expect(page.modules.length).toBeGreaterThan(100);
    expect(page.modules.filter(isTesting).map((m) => relative(SRC, m))).toEqual([]);
    expect(page.code.includes(DEFAULT_HOME)).toBe(false);
  });

  it("keeps out of the page's first script every screen a start does not open on", async () => {
    const page = await builtPage();
    const screensIn = (modules) =>
      modules
        .map((m) => relative(join(SRC, 'screens'), m))
        .filter((m) => /^[a-z]+\/Screen\.jsx$/.test(m))
        .map((m) => m.split('/')[0])
        .sort();
    expect(screensIn(page.first)).toEqual(['allclean', 'home', 'onboarding', 'permission', 'scanning']);
    expect(screensIn(page.modules)).toHaveLength(SCREEN_FOLDERS.length - 1);
  });
});
