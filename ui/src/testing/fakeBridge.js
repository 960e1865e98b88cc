// A fake of the native side's wire contract: its own
// window.webkit.messageHandlers.quvel and window.__quvel. The same module
// serves Vitest (import it) and browser pages (`npm run build:fake` writes
// testing-dist/fake-bridge.js, a plain script defining window.QuvelFake).
//
// installFakeBridge(options) -> fake. Options: home, fullDiskAccess, settings,
// sources (16 SourceResults), apps, dupes (the duplicate search's report),
// answers {cmd: value | (args, fake) => value}, byArgument {cmd: {argument,
// answers: {value of that argument: answer}}} (any other value answers as
// usual), rejects {cmd: sentence}, missing [cmd] (answers "Command {} not
// found"), hold [cmd or kind], folder (the folder dialog's answer), jobs (true,
// or the commands among start_scan, start_clean, ... whose jobs run: they then
// emit their events on a timer of jobDelay ms), skips {path: reason} (a clean
// skips those items with that reason), cleanStopsAfter (a clean job reports
// that many items and no more), spaceSizes {path: bytes} (the sizes a space map
// listing's job reports of the folders it lists).
// The fake: calls, invocations(cmd), count(cmd), lastArgs(cmd), commandsSent(),
// clearCalls(); answer(), reject(), notFound(); hold(key), pending(key),
// release(key[, value]), rejectHeld(key, sentence); emit(event, payload),
// listenerCount(event); runScan(), runClean(items, confirmed[, job]),
// runUninstall(paths[, job]), runAppScan(); newJob(), lastJob (the id the last
// clean job's start answered, which runClean and runUninstall name by
// default); settings; failures, assertNoFailures(); uninstall().
//
// Commands, their argument keys and kinds, and events come from the wire
// contract (wire-contract.json). Unknown commands, unknown message kinds,
// unknown event names, arguments the native dispatcher would refuse and
// argument keys the contract does not have (which the native side would only
// ignore) are recorded as failures; the Vitest setup fails the test on any of
// them (drainFailures()).
import { decodePath, shownPath } from '../wirePath.js';
import { COMMAND_ARGS, EVENTS } from './wire.js';
import {
  DEFAULT_HOME,
  defaultAnswers,
  defaultSettings,
  sampleApps,
  sampleDupReport,
  sampleSourceResults,
  scanSummaryFor,
} from './fakeData.js';

export * from './fakeData.js';
export { COMMAND_ARGS, EVENTS } from './wire.js';

let active = null;
const failuresSinceDrain = [];

const clone = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

function kindOf(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'sequence';
  if (typeof value === 'string') return `string ${JSON.stringify(value)}`;
  if (typeof value === 'number') return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  if (typeof value === 'boolean') return `boolean \`${value}\``;
  return 'map';
}

const isText = (v) => typeof v === 'string';
const isPath = (v) => decodePath(v) !== null;
const KINDS = new Set(['entry', 'contents']);
const isRequest = (r) =>
  r && typeof r === 'object' && !Array.isArray(r) && isPath(r.path) && isText(r.name) && isText(r.category) &&
  Number.isInteger(r.size) && r.size >= 0 && (r.kind === undefined || KINDS.has(r.kind));

const wrongType = (v, expected) => `invalid type: ${kindOf(v)}, expected ${expected}`;
const integer = (low, high, name) => (v) => {
  if (!Number.isInteger(v)) return wrongType(v, name);
  return v >= low && v <= high ? null : `invalid value: ${kindOf(v)}, expected ${name}`;
};
const listOf = (fits, expected) => (v) => {
  if (!Array.isArray(v)) return wrongType(v, 'a sequence');
  const bad = v.find((e) => !fits(e));
  return bad === undefined ? null : wrongType(bad, expected);
};

// The native dispatcher's reason for a value of each of the contract's kinds,
// or null when it fits; a Settings value is sent as an object.
const REASONS = {
  text: (v) => (isText(v) ? null : wrongType(v, 'a string')),
  bool: (v) => (typeof v === 'boolean' ? null : wrongType(v, 'a boolean')),
  i32: integer(-(2 ** 31), 2 ** 31 - 1, 'i32'),
  u32: integer(0, 2 ** 32 - 1, 'u32'),
  u64: integer(0, Number.MAX_SAFE_INTEGER, 'u64'),
  'text[]': listOf(isText, 'a string'),
  path: (v) => (!isText(v) ? wrongType(v, 'a string') : isPath(v) ? null : `invalid value: ${kindOf(v)}, expected a path`),
  'path[]': (v) => {
    if (!Array.isArray(v)) return wrongType(v, 'a sequence');
    const bad = v.find((e) => !isPath(e));
    if (bad === undefined) return null;
    return isText(bad) ? `invalid value: ${kindOf(bad)}, expected a path` : wrongType(bad, 'a string');
  },
  'CleanRequest[]': listOf(isRequest, 'struct CleanRequest'),
  Settings: (v) => (v !== null && typeof v === 'object' && !Array.isArray(v) ? null : wrongType(v, 'struct Settings')),
};

// The native dispatcher's sentence for the first argument that does not fit,
// then a key the command does not read: the native side ignores it, but a
// page that sends one has the contract wrong.
function argumentError(cmd, args) {
  const declared = COMMAND_ARGS[cmd];
  for (const [key, kind] of declared) {
    if (!Object.hasOwn(args, key)) {
      return `invalid args \`${key}\` for command \`${cmd}\`: command ${cmd} missing required key ${key}`;
    }
    const reason = REASONS[kind](args[key]);
    if (reason) return `invalid args \`${key}\` for command \`${cmd}\`: ${reason}`;
  }
  const extra = Object.keys(args).find((key) => !declared.some(([k]) => k === key));
  if (extra !== undefined) return `argument \`${extra}\` is not one that command \`${cmd}\` reads`;
  return null;
}

// Items this large report from within before their progress record.
const LONG_ITEM = 100_000_000;

class FakeBridge {
  constructor(options = {}) {
    this.home = options.home ?? DEFAULT_HOME;
    this.fullDiskAccess = options.fullDiskAccess ?? true;
    this.settings = { ...defaultSettings(), ...clone(options.settings ?? {}) };
    this.sourceResults = clone(options.sources ?? sampleSourceResults(this.home));
    this.apps = clone(options.apps ?? sampleApps(this.home));
    this.dupes = clone(options.dupes ?? sampleDupReport(this.home));
    this.skips = clone(options.skips ?? {});
    this.cleanStopsAfter = options.cleanStopsAfter ?? null;
    this.spaceSizes = clone(options.spaceSizes ?? null);
    this.jobs = options.jobs ?? false;
    this.jobDelay = options.jobDelay ?? 0;
    this.folderChoice = options.folder ?? null;
    this.calls = [];
    this.failures = [];
    this.rejections = new Map();
    this.answers = new Map(Object.entries(defaultAnswers()));
    for (const [cmd, answer] of Object.entries(options.answers ?? {})) this.answer(cmd, answer);
    for (const [cmd, by] of Object.entries(options.byArgument ?? {})) this.answerByArgument(cmd, by);
    for (const [cmd, sentence] of Object.entries(options.rejects ?? {})) this.reject(cmd, sentence);
    this.missing = new Set(options.missing ?? []);
    this.holds = new Map();
    for (const key of options.hold ?? []) this.hold(key);
    this.subscriptions = new Map();
    this.nextListenerId = 1;
    this.lastJob = 0;
    this.installed = false;
  }

  // ---- installing ----

  install() {
    const fake = this;
    const handler = { postMessage: (message) => fake.receive(message) };
    window.webkit = { messageHandlers: { quvel: handler } };
    window.__quvel = {
      listeners: new Map(),
      dispatch(record) {
        const cb = this.listeners.get(record.id);
        if (cb) cb(record);
      },
    };
    this.installed = true;
    return this;
  }

  uninstall() {
    if (!this.installed) return;
    this.installed = false;
    delete window.webkit;
    delete window.__quvel;
    if (active === this) active = null;
  }

  fail(text) {
    this.failures.push(text);
    failuresSinceDrain.push(text);
  }

  assertNoFailures() {
    if (this.failures.length) throw new Error(`fake bridge: ${this.failures.join('; ')}`);
  }

  // ---- what the page sent ----

  invocations(cmd) {
    return this.calls.filter((m) => m.kind === 'invoke' && (cmd === undefined || m.cmd === cmd));
  }

  count(cmd) {
    return this.invocations(cmd).length;
  }

  lastArgs(cmd) {
    const list = this.invocations(cmd);
    return list.length ? list[list.length - 1].args : undefined;
  }

  commandsSent() {
    return this.invocations().map((m) => m.cmd);
  }

  clearCalls() {
    this.calls.length = 0;
  }

  // ---- answers ----

  // A fixed value, or a function (args, fake) => value; a function may throw a
  // sentence to reject, or return a promise.
  answer(cmd, valueOrFn) {
    this.answers.set(cmd, typeof valueOrFn === 'function' ? valueOrFn : () => clone(valueOrFn));
    this.rejections.delete(cmd);
    return this;
  }

  // The answers of `by.answers` where the argument `by.argument` has one of their values, the
  // command's answer otherwise.
  answerByArgument(cmd, by) {
    const otherwise = this.answers.get(cmd);
    const answers = new Map(Object.entries(clone(by.answers)));
    return this.answer(cmd, (args, fake) => {
      const value = args[by.argument];
      return answers.has(value) ? clone(answers.get(value)) : otherwise(args, fake);
    });
  }

  reject(cmd, sentence) {
    this.rejections.set(cmd, sentence);
    return this;
  }

  // As the native side answers for a command not registered yet.
  notFound(cmd) {
    this.missing.add(cmd);
    return this;
  }

  // Holds every later message of this kind ("listen", "dialog.folder") or
  // this command until release() or rejectHeld().
  hold(key) {
    if (!this.holds.has(key)) this.holds.set(key, []);
    return this;
  }

  pending(key) {
    return this.holds.get(key)?.length ?? 0;
  }

  // Answers the held messages (with `value` when given, else as usual) and
  // stops holding. Resolves once the page has seen the answers.
  release(key, ...value) {
    const held = this.holds.get(key) ?? [];
    this.holds.delete(key);
    for (const h of held) h.resolve(value.length ? { ok: true, value: clone(value[0]) } : this.reply(h.message));
    return settle();
  }

  rejectHeld(key, sentence) {
    const held = this.holds.get(key) ?? [];
    this.holds.delete(key);
    for (const h of held) h.resolve({ ok: false, error: sentence });
    return settle();
  }

  // ---- events ----

  listenerCount(event) {
    let n = 0;
    for (const e of this.subscriptions.values()) if (e === event) n++;
    return n;
  }

  // Delivers the event to every listener of the page, synchronously, as the
  // native side does: a record {event, id, payload} to window.__quvel.dispatch.
  emit(event, payload = null) {
    if (!EVENTS.includes(event)) {
      this.fail(`emit of unknown event ${event}`);
      return 0;
    }
    let n = 0;
    for (const [id, e] of [...this.subscriptions]) {
      if (e !== event || !this.subscriptions.has(id)) continue;
      window.__quvel.dispatch({ event, id, payload: clone(payload) });
      n++;
    }
    return n;
  }

  // ---- jobs, as the native side reports them ----

  // The id of a clean job just started: a count, as the native side's.
  newJob() {
    this.lastJob += 1;
    return this.lastJob;
  }

  runScan({ results = this.sourceResults, fullDiskAccess = this.fullDiskAccess } = {}) {
    for (const r of results) {
      this.emit('scan://current', r.source);
      this.emit('scan://source', r);
    }
    this.emit('scan://done', scanSummaryFor(results, fullDiskAccess));
  }

  runClean(items, trashConfirmed = false, job = this.lastJob) {
    let freed = 0;
    let trashed = 0;
    const skipped = [];
    const reported = this.cleanStopsAfter === null ? items : items.slice(0, this.cleanStopsAfter);
    reported.forEach((item, i) => {
      const tier = this.tierOf(item.path);
      let verb = 'freed';
      let detail = '';
      if (Object.hasOwn(this.skips, item.path)) {
        verb = 'skipped';
        detail = this.skips[item.path];
      } else if (item.category === 'trash' || item.category === 'manual_delete') {
        if (!trashConfirmed) {
          verb = 'skipped';
          detail =
            item.category === 'trash'
              ? 'Refused: emptying the Trash requires explicit confirmation'
              : 'Refused: deleting without the Trash requires explicit confirmation';
        }
      } else if (item.category === 'manual' || tier === 'amber' || this.settings.clean_method === 'trash') {
        verb = 'trashed';
      } else if (tier === 'red') {
        verb = 'skipped';
        detail = 'Protected. Quvel never touches this';
      }
      // A long item reports once from within, halfway, as the native walk does a few times a second.
      if (verb === 'freed' && item.size >= LONG_ITEM) {
        this.emit('clean://working', {
          path: item.path, name: item.name, went_bytes: Math.floor(item.size / 2), went_entries: 1000,
          position: i + 1, total: items.length, job,
        });
      }
      if (verb === 'freed') freed += item.size;
      if (verb === 'trashed') trashed += item.size;
      if (verb === 'skipped') skipped.push({ name: item.name, path: item.path, reason: detail, size: item.size, went: 0 });
      this.emit('clean://progress', {
        path: item.path, name: item.name, size: item.size, verb, detail,
        freed_bytes: freed, trashed_bytes: trashed, done: i + 1, total: items.length, job, went: 0,
      });
    });
    if (reported.length === items.length) this.emit('clean://done', { freed_bytes: freed, trashed_bytes: trashed, skipped, job });
  }

  runUninstall(paths, job = this.lastJob) {
    let trashed = 0;
    paths.forEach((path, i) => {
      const size = this.apps.find((a) => a.path === path)?.size ?? 50_000_000;
      trashed += size;
      this.emit('clean://progress', {
        path, name: shownPath(path.split('/').pop() ?? path), size, verb: 'trashed', detail: '',
        freed_bytes: 0, trashed_bytes: trashed, done: i + 1, total: paths.length, job, went: 0,
      });
    });
    this.emit('clean://done', { freed_bytes: 0, trashed_bytes: trashed, skipped: [], job });
  }

  runAppScan() {
    for (const app of this.apps) this.emit('apps://item', app);
    this.emit('apps://done', null);
  }

  tierOf(path) {
    for (const r of this.sourceResults) for (const i of r.items) if (i.path === path) return i.tier;
    return 'amber';
  }

  // `value` is the command's answer: a clean job's id.
  startJob(cmd, args, value) {
    const run = {
      start_scan: () => this.runScan(),
      start_clean: () => this.runClean(args.items, args.trashConfirmed, value),
      quick_clean: () => this.runClean([], false, value),
      uninstall_apps: () => this.runUninstall(args.paths, value),
      uninstall_items: () => this.runUninstall(args.paths, value),
      start_app_scan: () => this.runAppScan(),
      start_duplicates_scan: () => this.emit('dupes://done', this.dupes),
      start_breakdown: () =>
        this.emit('storage://breakdown', {
          photos: 61_000_000_000, documents: 48_000_000_000, caches_logs: 9_300_000_000,
          system_data: 72_000_000_000, apps_system: 182_450_795_648, free: 121_634_000_000, total: 494_384_795_648,
        }),
      list_space: () => {
        const base = args.path.endsWith('/') ? args.path.slice(0, -1) : args.path;
        const sizes = this.spaceSizes ?? { [`${base}/Library`]: 38_000_000_000, [`${base}/Movies`]: 12_500_000_000 };
        for (const [path, size] of Object.entries(sizes)) {
          if (path.slice(0, path.lastIndexOf('/')) === base) this.emit('space://size', { path, size });
        }
      },
    }[cmd];
    if (run) setTimeout(() => this.installed && run(), this.jobDelay);
  }

  // ---- the handler ----

  receive(message) {
    let m;
    try {
      m = clone(message);
    } catch {
      this.fail('a message that is not plain JSON');
      return Promise.resolve({ ok: false, error: 'The message could not be read.' });
    }
    if (!m || typeof m !== 'object') {
      this.fail(`a message that is not an object: ${String(message)}`);
      return Promise.resolve({ ok: false, error: 'The message could not be read.' });
    }
    this.calls.push(m);
    const key = m.kind === 'invoke' ? m.cmd : m.kind;
    if (this.holds.has(key)) {
      return new Promise((resolve) => this.holds.get(key).push({ message: m, resolve }));
    }
    return Promise.resolve().then(() => this.reply(m));
  }

  reply(m) {
    switch (m.kind) {
      case 'invoke':
        return this.replyInvoke(m);
      case 'listen': {
        if (!EVENTS.includes(m.event)) this.fail(`listen to unknown event ${m.event}`);
        const id = this.nextListenerId++;
        this.subscriptions.set(id, m.event);
        return { ok: true, value: id };
      }
      case 'unlisten':
        this.subscriptions.delete(m.id);
        return { ok: true, value: null };
      case 'dialog.folder':
        return { ok: true, value: this.folderChoice };
      case 'window.drag':
      case 'window.zoom':
        return { ok: true, value: null };
      default:
        this.fail(`unknown message kind ${m.kind}`);
        return { ok: false, error: `Unknown message kind ${m.kind}` };
    }
  }

  replyInvoke({ cmd, args }) {
    if (!Object.hasOwn(COMMAND_ARGS, cmd)) {
      this.fail(`unknown command ${cmd}`);
      return { ok: false, error: `Command ${cmd} not found` };
    }
    if (this.missing.has(cmd)) return { ok: false, error: `Command ${cmd} not found` };
    const a = args && typeof args === 'object' && !Array.isArray(args) ? args : null;
    const problem = a ? argumentError(cmd, a) : `invalid args for command \`${cmd}\`: not an object`;
    if (problem) {
      this.fail(problem);
      return { ok: false, error: problem };
    }
    if (this.rejections.has(cmd)) return { ok: false, error: this.rejections.get(cmd) };
    let value;
    try {
      value = this.answers.get(cmd)(a, this);
    } catch (e) {
      return { ok: false, error: typeof e === 'string' ? e : String(e?.message ?? e) };
    }
    if (this.jobs === true || (Array.isArray(this.jobs) && this.jobs.includes(cmd))) this.startJob(cmd, a, value);
    if (value && typeof value.then === 'function') {
      return value.then(
        (v) => ({ ok: true, value: clone(v ?? null) }),
        (e) => ({ ok: false, error: typeof e === 'string' ? e : String(e?.message ?? e) }),
      );
    }
    return { ok: true, value: clone(value ?? null) };
  }
}

// Lets the page's promise chains that wait on the released answers move on
// (microtasks only, so it also works under fake timers).
async function settle() {
  for (let i = 0; i < 10; i++) await Promise.resolve();
}

// Installs a fresh fake (replacing any other) and answers it.
export function installFakeBridge(options = {}) {
  active?.uninstall();
  active = new FakeBridge(options).install();
  return active;
}

export function activeFake() {
  return active;
}

// Failures of every fake since the last call; the test setup asserts on them.
export function drainFailures() {
  return failuresSinceDrain.splice(0);
}

export function removeFakeBridge() {
  active?.uninstall();
  delete window.webkit;
  delete window.__quvel;
}
