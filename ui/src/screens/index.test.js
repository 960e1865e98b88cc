// The screen table: every confirmation an entry's callbacks open is one the
// window shell can word and carry out, with the callback's arguments; every
// screen names its states, as plain records the browser run can send to a page.
import { describe, expect, it, vi } from 'vitest';
import { confirmationText, runConfirmed } from '../shell/confirmations.js';
import { PANEL_STATES, SCREEN_STATES } from '../testing/states.js';
import { SCREEN_ENTRIES, SCREEN_IDS, screenEntry } from './index.js';

const item = { path: '/Users/ann/Desktop/a.png', name: 'a.png', size: 1000 };
const app = { path: '/Applications/A.app', name: 'A', size: 10, leftover_bytes: 5 };

// What each callback of a screen is called with, by the prop's name.
const ARGUMENTS = {
  onDeleteItems: [[item]],
  onTrash: [[item], { everyCopyOf: ['a.png'] }],
  onDelete: [[item]],
  onUninstall: [[app]],
  onUninstallDetailed: [app, [app.path, '/Users/ann/Library/Caches/A'], 15],
};

const confirmations = SCREEN_ENTRIES.flatMap((entry) =>
  Object.entries(entry.confirms ?? {}).map(([callback, confirm]) => ({ screen: entry.id, callback, confirm, name: confirm.name })),
);

describe('the screen table', () => {
  it.each(confirmations)('$screen: $callback opens $name, worded and run through the store', ({ callback, confirm }) => {
    const pending = confirm(...ARGUMENTS[callback]);
    expect(confirmationText(pending, { putBack: true })?.title).toEqual(expect.any(String));
    const store = new Proxy({}, { get: (target, name) => (target[name] ??= vi.fn()) });
    runConfirmed(store, pending);
    expect(Object.values(store).filter((action) => action.mock.calls.length > 0)).toHaveLength(1);
  });

  it('gives an unknown id the overview, and no id twice', () => {
    expect(screenEntry('nonsense').id).toBe('home');
    expect(screenEntry('constructor').id).toBe('home');
    const ids = SCREEN_ENTRIES.map((e) => e.id);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe("the screens' states", () => {
  const FIELDS = ['fake', 'fresh', 'press', 'emit', 'hover', 'window', 'shows', 'ready'];
  const all = [...Object.entries(SCREEN_STATES), ['panel', PANEL_STATES]];

  it('are named for every screen of the table, and for no other', () => {
    expect(Object.keys(SCREEN_STATES).sort()).toEqual([...SCREEN_IDS].sort());
  });

  it.each(all)('of %s are named in lower-case words, each a plain record with the text it shows', (_, states) => {
    const records = states();
    expect(Object.keys(records).length).toBeGreaterThan(0);
    for (const [name, record] of Object.entries(records)) {
      expect(name).toMatch(/^[a-z]+(-[a-z]+)*$/);
      expect(FIELDS).toEqual(expect.arrayContaining(Object.keys(record)));
      expect(JSON.parse(JSON.stringify(record))).toEqual(record);
      expect([typeof record.fake, typeof record.shows]).toEqual(['object', 'string']);
    }
  });
});
