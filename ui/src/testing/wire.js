// The wire contract as the front end's tests read it: wire-contract.json at the top of the
// repository, the same file the native command table is checked against.
import contract from '../../../wire-contract.json';

// How paths travel: {about, carried_by, text_only, samples: [{bytes (hex), wire, shown}],
// also_read: [{wire, bytes}], not_paths}.
export const PATHS = Object.freeze(contract.paths);

// [{name, api, args: [[key, kind], ...], runs, reply, events?}], in the command table's order.
export const COMMANDS = Object.freeze(contract.commands.map((c) => Object.freeze({ ...c, args: c.args.map((a) => [...a]) })));

// [{name, api, payload}].
export const EVENT_LIST = Object.freeze(contract.events.map((e) => Object.freeze({ ...e })));

// Each command's argument keys with their kinds, in reading order: {cmd: [[key, kind], ...]}.
export const COMMAND_ARGS = Object.freeze(Object.fromEntries(COMMANDS.map((c) => [c.name, c.args])));

export const EVENTS = Object.freeze(EVENT_LIST.map((e) => e.name));

// {record name: [[key, kind], ...] in order}, for every record the contract lists.
export const RECORD_FIELDS = Object.freeze(
  Object.fromEntries(contract.records.map((r) => [r.name, Object.freeze(r.fields.map((f) => Object.freeze([...f])))])),
);

// {record name: its keys in order}.
export const RECORD_KEYS = Object.freeze(
  Object.fromEntries(Object.entries(RECORD_FIELDS).map(([name, fields]) => [name, fields.map(([key]) => key)])),
);

// A value of each argument kind that the native side accepts.
export const SAMPLE_ARGS = Object.freeze({
  text: '/Users/ann/Library',
  bool: true,
  i32: 4242,
  u32: 480,
  u64: 1_734_000_000_123,
  'text[]': ['/Users/ann/.Trash/a'],
  path: '/Users/ann/Library',
  'path[]': ['/Users/ann/.Trash/a', '/Users/ann/.Trash/100%25'],
  'CleanRequest[]': [{ path: '/Users/ann/Library/Caches/x', name: 'x', category: 'caches', size: 10, kind: 'entry' }],
  Settings: { clean_method: 'trash', auto_empty_days: 0, whitelist: [], updates_auto: true, unprotected: [] },
});

// Arguments a command's default fake answer takes without refusing.
const ACCEPTED = {
  open_page: ['feedback'],
  set_protection: ['Documents', false],
  quit_app: [4242, 1_734_000_000_123, '/Applications/Notes.app/Contents/MacOS/Notes'],
};

// Sample arguments for one command, in the order of its keys (its api member's parameters).
export function sampleValues(command) {
  return ACCEPTED[command.name] ?? command.args.map(([, kind]) => SAMPLE_ARGS[kind]);
}

// The argument object the command is sent with those values.
export function sampleObject(command) {
  const values = sampleValues(command);
  return Object.fromEntries(command.args.map(([key], i) => [key, values[i]]));
}
