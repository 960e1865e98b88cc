// api.js and the fake bridge against wire-contract.json, the file the native
// command table is checked against too; and every value the page compares a
// field of a closed set against, against that set.
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import contract from '../../wire-contract.json';
import { api } from './api.js';
import {
  activeFake,
  defaultAnswers,
  docFile,
  drainFailures,
  dupFile,
  logEntry,
  scanItem,
  shotRecord,
  sourceResult,
  spaceEntry,
} from './testing/fakeBridge.js';
import { invoke, listen } from './bridge.js';
import { COMMANDS, EVENT_LIST, EVENTS, PATHS, RECORD_FIELDS, RECORD_KEYS, sampleObject, sampleValues } from './testing/wire.js';
import { decodePath, encodePath, shownPath } from './wirePath.js';
import { CATEGORIES } from './store/categories.js';
import { CLEAN_METHODS } from './screens/settings/model.js';

describe('api.js', () => {
  it('has one member for each command and event of the contract, and no other', () => {
    const members = [...COMMANDS, ...EVENT_LIST].map((entry) => entry.api);
    expect(Object.keys(api).sort()).toEqual([...members].sort());
    expect(Object.keys(api)).toHaveLength(60);
  });

  it.each(COMMANDS)('$api sends $name with the contract keys, its parameters in their order', async (command) => {
    const fake = activeFake();
    expect(api[command.api].length).toBe(command.args.length);
    await api[command.api](...sampleValues(command)).catch(() => {});
    expect(fake.invocations()).toEqual([{ kind: 'invoke', cmd: command.name, args: sampleObject(command) }]);
    expect(Object.keys(fake.lastArgs(command.name))).toEqual(command.args.map(([key]) => key));
  });

  it.each(EVENT_LIST)('$api listens to $name', async (event) => {
    const fake = activeFake();
    await api[event.api](() => {});
    expect(fake.calls).toEqual([{ kind: 'listen', event: event.name }]);
  });
});

// The kind of JSON value a reply or payload name stands for.
function shapeOf(name) {
  if (name === 'null') return 'null';
  if (name === 'bool') return 'boolean';
  if (name === 'text') return 'string';
  if (name === 'u32' || name === 'u64') return 'count';
  if (name.endsWith('[]')) return 'list';
  return 'record';
}

function shapeOfValue(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'list';
  if (Number.isInteger(value) && value >= 0) return 'count';
  return typeof value === 'object' ? 'record' : typeof value;
}

describe('the fake bridge', () => {
  it('answers every command of the contract with a value of its reply kind', async () => {
    expect(Object.keys(defaultAnswers()).sort()).toEqual(COMMANDS.map((c) => c.name).sort());
    for (const command of COMMANDS) {
      const value = await invoke(command.name, sampleObject(command));
      expect([command.name, shapeOfValue(value)]).toEqual([command.name, shapeOf(command.reply)]);
    }
    expect(activeFake().failures).toEqual([]);
  });

  it('refuses a key the contract does not have, besides what the native dispatcher refuses', async () => {
    await expect(invoke('app_leftovers', { appPath: '/Applications/A.app', path: '/x' })).rejects.toBe(
      'argument `path` is not one that command `app_leftovers` reads',
    );
    await expect(invoke('start_scan', { force: true })).rejects.toBe(
      'argument `force` is not one that command `start_scan` reads',
    );
    await expect(invoke('app_leftovers', { path: '/Applications/A.app' })).rejects.toBe(
      'invalid args `appPath` for command `app_leftovers`: command app_leftovers missing required key appPath',
    );
    await expect(invoke('screenshot_thumb', { path: '/x.png', size: -1 })).rejects.toBe(
      'invalid args `size` for command `screenshot_thumb`: invalid value: integer `-1`, expected u32',
    );
    const request = { path: '/x/*', name: 'x', category: 'sandbox_caches', size: 1, kind: 'all' };
    await expect(invoke('start_clean', { items: [request], trashConfirmed: false })).rejects.toMatch(/^invalid args `items`/);
    expect(drainFailures()).toHaveLength(5);
  });

  it("writes the clean jobs' records with the contract's keys in order, each naming the job its start answered", async () => {
    const fake = activeFake();
    const seen = { 'clean://progress': [], 'clean://done': [] };
    for (const event of Object.keys(seen)) await api[event === 'clean://done' ? 'onCleanDone' : 'onCleanProgress']((p) => seen[event].push(p));
    const job = await invoke('start_clean', sampleObject(COMMANDS.find((c) => c.name === 'start_clean')));
    fake.runClean([{ path: '/Users/ann/Library/Caches/x', name: 'x', category: 'caches', size: 10 }]);
    fake.runUninstall(['/Applications/Zoom.app']);
    const records = [...seen['clean://progress'], ...seen['clean://done']];
    expect(records).toHaveLength(4);
    for (const p of seen['clean://progress']) expect(Object.keys(p)).toEqual(RECORD_KEYS.CleanProgress);
    for (const d of seen['clean://done']) expect(Object.keys(d)).toEqual(RECORD_KEYS.CleanSummary);
    expect(records.every((r) => r.job === job)).toBe(true);
    expect(await invoke('quick_clean')).toBe(job + 1);
  });

  it('answers history lines with the contract\'s keys in order', async () => {
    const lines = await invoke('read_history');
    expect(lines.length).toBeGreaterThan(0);
    for (const line of lines) expect(Object.keys(line)).toEqual(RECORD_KEYS.LogEntry);
  });

  it('knows the events of the contract and no other', () => {
    const fake = activeFake();
    for (const event of EVENTS) fake.emit(event, null);
    expect(fake.failures).toEqual([]);
    fake.emit('scan://finished', null);
    expect(drainFailures()).toEqual(['emit of unknown event scan://finished']);
  });
});

const cleanProgress = {
  path: '/a', name: 'a', size: 1, verb: 'freed', detail: '', freed_bytes: 1, trashed_bytes: 0, done: 1, total: 1, job: 1, went: 0,
};
const SAMPLE_SETTINGS = { clean_method: 'trash', auto_empty_days: 0, whitelist: [], updates_auto: true, unprotected: [] };

// Whether a value is one of the contract's plain kinds, as the native side writes it.
const PLAIN_KINDS = {
  null: (v) => v === null,
  text: (v) => typeof v === 'string',
  path: (v) => typeof v === 'string' && decodePath(v) !== null,
  bool: (v) => typeof v === 'boolean',
  i32: (v) => Number.isInteger(v) && v >= -(2 ** 31) && v < 2 ** 31,
  u32: (v) => Number.isInteger(v) && v >= 0 && v < 2 ** 32,
  u64: (v) => Number.isInteger(v) && v >= 0 && v <= Number.MAX_SAFE_INTEGER,
  f64: (v) => typeof v === 'number' && Number.isFinite(v),
};

// What is wrong with a value as the contract's kind, each problem named by where it stands
// ("SystemHealth.processes[0].pid"): a record has the contract's keys in its order.
function problemsOf(value, kind, at = kind) {
  const wrong = [`${at} is ${JSON.stringify(value)}, not ${kind}`];
  if (kind.endsWith('?')) return value === null ? [] : problemsOf(value, kind.slice(0, -1), at);
  if (kind.endsWith('[]')) {
    if (!Array.isArray(value)) return wrong;
    return value.flatMap((element, i) => problemsOf(element, kind.slice(0, -2), `${at}[${i}]`));
  }
  const fields = RECORD_FIELDS[kind];
  if (!fields) return kind in PLAIN_KINDS ? (PLAIN_KINDS[kind](value) ? [] : wrong) : [`${at}: no kind ${kind}`];
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return wrong;
  const keys = Object.keys(value);
  if (keys.join() !== RECORD_KEYS[kind].join()) {
    return [`${at} has the keys ${JSON.stringify(keys)}, the contract says ${JSON.stringify(RECORD_KEYS[kind])}`];
  }
  return fields.flatMap(([key, fieldKind]) => [
    ...problemsOf(value[key], fieldKind, `${at}.${key}`),
    ...outsideItsSet(value[key], `${kind}.${key}`, `${at}.${key}`),
  ]);
}

// The closed set each place of the values section carries ("ScanItem.tier",
// "Settings.unprotected[]" for the texts of a list).
const SET_AT = Object.fromEntries(
  contract.values.sets.flatMap((set) => set.carried_by.map((place) => [place, set])),
);

// A field's texts that are not in the closed set its place carries.
function outsideItsSet(value, place, at) {
  const whole = SET_AT[place];
  const each = SET_AT[`${place}[]`];
  if (!whole && !each) return [];
  const texts = whole ? [[value, at]] : Array.isArray(value) ? value.map((v, i) => [v, `${at}[${i}]`]) : [];
  const set = whole ?? each;
  return texts
    .filter(([text]) => typeof text === 'string' && !set.values.includes(text))
    .map(([text, where]) => `${where} is ${JSON.stringify(text)}, not one of ${set.name}`);
}

describe("the fake bridge's records", () => {
  it("answers every command with the contract's reply: records with their keys in order, each of its kind", async () => {
    const problems = [];
    for (const command of COMMANDS) {
      problems.push(...problemsOf(await invoke(command.name, sampleObject(command)), command.reply, command.name));
    }
    expect(problems).toEqual([]);
  });

  it("emits the contract's payload with every event its jobs report", async () => {
    const fake = activeFake();
    const seen = [];
    for (const event of EVENTS) await listen(event, (record) => seen.push(record));
    fake.runScan();
    fake.runClean([
      { path: '/Users/ann/Library/Caches/Google', name: 'Google', category: 'caches', size: 845_000_000 },
      { path: '/Users/ann/Library/Mail', name: 'Mail', category: 'protected', size: 3_200_000_000 },
    ]);
    fake.runUninstall(['/Applications/Zoom.app']);
    fake.runAppScan();
    fake.jobDelay = 0;
    for (const cmd of ['start_duplicates_scan', 'start_breakdown']) fake.startJob(cmd, {}, null);
    fake.startJob('list_space', { path: '/Users/ann' }, null);
    await new Promise((resolve) => setTimeout(resolve, 0));

    const payloads = Object.fromEntries(EVENT_LIST.map((e) => [e.name, e.payload]));
    expect(seen.flatMap(({ event, payload }) => problemsOf(payload, payloads[event], event))).toEqual([]);
    expect([...new Set(seen.map((r) => r.event))].sort()).toEqual(
      EVENTS.filter((e) => e !== 'update://progress' && e !== 'panel://opened').sort(),
    );
    expect(seen.some((r) => r.event === 'clean://done' && r.payload.skipped.length > 0)).toBe(true);
  });

  it('builds the records other tests answer with as the contract says', () => {
    const home = '/Users/ann';
    const built = [
      ['ScanItem', scanItem(`${home}/Library/Caches/caf%E9`, 'caches', 1, 'green', 'App cache.')],
      ['SourceResult', sourceResult('docker', [], "Docker isn't running")],
      ['SpaceEntry', spaceEntry(`${home}/Movies`, { is_dir: true })],
      ['SpaceEntry', spaceEntry(`${home}/notes 100%25.txt`, { size: 8_192, locked: true, info: 'Locked' })],
      ['Shot', shotRecord(`${home}/Desktop/Screenshot.png`, 2_400_000, 1)],
      ['DocFile', docFile(`${home}/Downloads/Rapport d%E9cembre.pdf`, 3_100_000, 1, 'note')],
      ['DupFile', dupFile(`${home}/Movies/Holiday.mov`, 3_400_000_000, 1, true)],
      ['LogEntry', logEntry(1, 'TRASH', 'x', `${home}/x`, 1, '', 'x 2')],
    ];
    expect(built.flatMap(([kind, value]) => problemsOf(value, kind))).toEqual([]);
  });

  // The check itself, on records written wrong on purpose.
  it.each([
    ['Leftover', { size: 1, path: '/a', used_by: [] }, ['Leftover has the keys ["size","path","used_by"], the contract says ["path","size","used_by"]']],
    ['Leftover', { path: '/tmp/100%', size: -1, used_by: ['/a', '/b%'] }, [
      'Leftover.path is "/tmp/100%", not path',
      'Leftover.size is -1, not u64',
      'Leftover.used_by[1] is "/b%", not path',
    ]],
    ['SourceResult', { source: 'docker', items: {}, skipped: 5 }, [
      'SourceResult.items is {}, not ScanItem[]',
      'SourceResult.skipped is 5, not text',
    ]],
    ['MemApp[]', [{ pid: 1.5, name: 'A', mem_bytes: 1, bundle: '/A.app', start_time: 1, executable: '/A', quittable: 'yes' }], [
      'MemApp[][0].pid is 1.5, not i32',
      'MemApp[][0].quittable is "yes", not bool',
    ]],
    ['ScanSummary', null, ['ScanSummary is null, not ScanSummary']],
    ['CleanProgress', { ...cleanProgress, verb: 'moved' }, ['CleanProgress.verb is "moved", not one of verb']],
    ['Settings', { ...SAMPLE_SETTINGS, clean_method: 'later', unprotected: ['Desktop', 'Music'] }, [
      'Settings.clean_method is "later", not one of clean_method',
      'Settings.unprotected[1] is "Music", not one of protection',
    ]],
  ])('names what is wrong with a %s', (kind, value, problems) => {
    expect(problemsOf(value, kind)).toEqual(problems);
  });
});

const fromHex = (hex) => Uint8Array.from(hex.match(/../g) ?? [], (pair) => parseInt(pair, 16));

// The native encoder is checked against the same samples (tests/commands/contract_test.cpp).
describe('paths on the wire', () => {
  it.each(PATHS.samples)('$wire is the wire text of its bytes and reads as $shown', ({ bytes, wire, shown }) => {
    expect(encodePath(fromHex(bytes))).toBe(wire);
    expect(decodePath(wire)).toEqual(fromHex(bytes));
    expect(shownPath(wire)).toBe(shown);
  });

  it('reads either case of hex and refuses a stray percent sign, which shownPath shows as it is', () => {
    for (const { wire, bytes } of PATHS.also_read) expect(decodePath(wire)).toEqual(fromHex(bytes));
    for (const text of PATHS.not_paths) {
      expect(decodePath(text)).toBeNull();
      expect(shownPath(text)).toBe(text);
    }
  });

  it('has the fake refuse a path argument the native side cannot read', async () => {
    await expect(invoke('list_space', { path: '/a/100%' })).rejects.toBe(
      'invalid args `path` for command `list_space`: invalid value: string "/a/100%", expected a path',
    );
    await expect(invoke('uninstall_items', { paths: ['/a', '/b/%zz'] })).rejects.toBe(
      'invalid args `paths` for command `uninstall_items`: invalid value: string "/b/%zz", expected a path',
    );
    expect(drainFailures()).toHaveLength(2);
  });
});

// ---- the page's comparisons against closed sets ----

const SRC = dirname(fileURLToPath(import.meta.url));

// The page's own modules: no tests, and not the test fakes (their records are checked above).
function pageSources(folder = SRC) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'testing' ? [] : pageSources(path);
    return /\.jsx?$/.test(entry.name) && !/\.test\.jsx?$/.test(entry.name) ? [path] : [];
  });
}

// Each field name a closed set is carried under, with every value it may hold there:
// `category` holds a request's categories and an item's sources alike.
const VALUES_BY_FIELD = contract.values.sets.reduce((byField, set) => {
  for (const place of set.carried_by) {
    const [owner, key] = place.replace(/\[\]$/, '').split('.');
    if (!RECORD_FIELDS[owner]) continue; // a command's argument: sent, never compared
    byField[key] = [...new Set([...(byField[key] ?? []), ...set.values])];
  }
  return byField;
}, {});

// The page's own confirmations and bridge messages have a `kind` too: for that name only a
// record's field read as `x.kind` counts, never a variable of the name.
const READ_ONLY_AS_A_FIELD = new Set(['kind']);

const TEXT = String.raw`'([^'\\\n]*)'|"([^"\\\n]*)"`;
// `record?.verb`, `e.verb` or `verb`, never `typeof e.verb` or `e.verbose`.
function readOf(field) {
  const owners = READ_ONLY_AS_A_FIELD.has(field) ? '+' : '*';
  return String.raw`(?<![\w$.])(?<!typeof\s+)(?:[\w$]+\??\.)${owners}${field}(?![\w$])`;
}

// The literal opened at `at` ("{" or "["), its brackets balanced, strings skipped whole.
function literalAt(text, at) {
  let depth = 0;
  for (let i = at; i < text.length; i += 1) {
    const c = text[i];
    if (`'"\``.includes(c)) {
      i = text.indexOf(c, i + 1);
      if (i < 0) return '';
    } else if ('{[('.includes(c)) depth += 1;
    else if ('}])'.includes(c) && (depth -= 1) === 0) return text.slice(at, i + 1);
  }
  return '';
}

// The keys of an object literal, or the texts of an array, at its top level.
function entriesOf(literal) {
  const innermost = /\([^()[\]{}]*\)|\[[^()[\]{}]*\]|\{[^()[\]{}]*\}/g;
  let inner = literal.slice(1, -1);
  for (let before = ''; before !== inner; ) [before, inner] = [inner, inner.replace(innermost, '')];
  if (literal.startsWith('[')) return [...inner.matchAll(new RegExp(TEXT, 'g'))].map((m) => m[1] ?? m[2]);
  const keys = /(?:^|,)\s*(?:'([^']*)'|"([^"]*)"|([A-Za-z_$][\w$]*))\s*:/g;
  return [...inner.matchAll(keys)].map((m) => m[1] ?? m[2] ?? m[3]);
}

// The entries of the table `name` as the source (the text of `file`) declares it, or as the
// module of the page it imports the name from does.
function tableEntries(text, name, file) {
  const declaration = String.raw`(?:const|let)\s+${name}\s*=\s*(?:Object\.freeze\(|new Set\()?\s*[[{]`;
  const declared = new RegExp(declaration).exec(text);
  if (declared) return entriesOf(literalAt(text, declared.index + declared[0].length - 1));
  const imported = new RegExp(String.raw`import\s*\{[^}]*\b${name}\b[^}]*\}\s*from\s*'(\.[^']+)'`).exec(text);
  if (!imported || !file) return [];
  const from = resolve(dirname(file), imported[1]);
  return tableEntries(readFileSync(from, 'utf8'), name, from);
}

// Each text the source compares a closed field against: `x.verb === 'freed'` (either side,
// `!==` too) and the keys or entries of a table looked up by the field (`VERBS[record.verb]`,
// `Object.hasOwn(LEVELS, pressure)`, `NAMES.has(category)`), as [field, text].
function comparedTexts(text, file = null) {
  const found = [];
  for (const field of Object.keys(VALUES_BY_FIELD)) {
    const read = readOf(field);
    const compare = String.raw`\s*[!=]==?\s*`;
    for (const m of text.matchAll(new RegExp(`${read}${compare}(?:${TEXT})|(?:${TEXT})${compare}${read}`, 'g'))) {
      found.push([field, m[1] ?? m[2] ?? m[3] ?? m[4]]);
    }
    const table = String.raw`([A-Za-z_$][\w$]*)`;
    const lookups = [
      String.raw`${table}\[\s*${read}\s*\]`,
      String.raw`Object\.hasOwn\(\s*${table}\s*,\s*${read}`,
      String.raw`${table}\.(?:has|includes)\(\s*${read}\s*\)`,
    ];
    for (const m of text.matchAll(new RegExp(lookups.join('|'), 'g'))) {
      for (const entry of tableEntries(text, m[1] ?? m[2] ?? m[3], file)) found.push([field, entry]);
    }
  }
  return found;
}

const notInItsSet = ([field, value]) => !VALUES_BY_FIELD[field].includes(value);

describe('closed sets of values', () => {
  it('has the page compare each closed field only against values of its set', () => {
    const compared = pageSources().flatMap((file) =>
      comparedTexts(readFileSync(file, 'utf8'), file).map(([field, value]) => [relative(SRC, file), field, value]),
    );
    const fields = new Set(compared.map(([, field]) => field));
    expect(fields).toEqual(new Set(['tier', 'verb', 'op', 'kind', 'source', 'category', 'pressure', 'safety', 'lock']));
    expect(compared.filter(([, ...pair]) => notInItsSet(pair))).toEqual([]);
  });

  it("offers only the contract's clean methods and groups only its sources", () => {
    expect(CLEAN_METHODS.map((m) => m.value).sort()).toEqual([...VALUES_BY_FIELD.clean_method].sort());
    expect(CATEGORIES.flatMap((c) => c.sources).filter((source) => !VALUES_BY_FIELD.source.includes(source))).toEqual([]);
  });

  // The reading itself, on a source written wrong on purpose.
  it('finds a comparison on either side, and the entries of a table the field looks up', () => {
    const source = `
      const LOOKS = Object.freeze({ freed: { mark: '✓' }, 'moved': { mark: '→' } });
      const OPS = new Set(['FREE', "UNDO"]);
      if (record?.verb === 'freed' || 'gone' !== e.verb) look = LOOKS[record.verb];
      if (OPS.has(op) || typeof item.tier !== 'string' || request.kind === 'all' || kind === 'emptyTrash') {}
    `;
    // Field by field, in the contract's order of its sets.
    expect(comparedTexts(source)).toEqual([
      ['kind', 'all'],
      ['verb', 'freed'],
      ['verb', 'gone'],
      ['verb', 'freed'],
      ['verb', 'moved'],
      ['op', 'FREE'],
      ['op', 'UNDO'],
    ]);
    expect(comparedTexts(source).filter(notInItsSet)).toEqual([
      ['kind', 'all'],
      ['verb', 'gone'],
      ['verb', 'moved'],
      ['op', 'UNDO'],
    ]);
  });
});
