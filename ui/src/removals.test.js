// How a removal is worded, decided once for the summary, the History, the
// overview's notice and the panel.
import { describe, expect, it } from 'vitest';
import { describeRemoval, lineKind, recordKind } from './removals.js';

const H = '/Users/ann';

describe('how each item went', () => {
  it.each([
    [{ verb: 'freed', path: `${H}/Library/Caches/a` }, 'caches', 'rebuilds'],
    [{ verb: 'freed', path: `${H}/Documents/draft.pages` }, 'manual_delete', 'permanent'],
    [{ verb: 'freed', path: `${H}/.Trash/old.zip` }, 'trash', 'permanent'],
    // Another window's job: its categories are not known here, where the item lay is.
    [{ verb: 'freed', path: `${H}/.Trash/old.zip` }, undefined, 'permanent'],
    [{ verb: 'freed', path: 'snapshot://com.apple.TimeMachine.2026-03-14-101500.local' }, 'snapshots', 'rebuilds'],
    [{ verb: 'trashed', path: `${H}/Downloads/a.dmg` }, 'manual', 'trashed'],
    [{ verb: 'skipped', path: `${H}/Downloads/a.dmg` }, 'manual_delete', null],
  ])('%j sent as %s went %s', (record, category, kind) => {
    expect(recordKind(record, category)).toBe(kind);
  });

  it.each([
    [{ op: 'FREE', path: `${H}/Library/Caches/a`, detail: '' }, 'rebuilds'],
    [{ op: 'FREE', path: `${H}/Documents/draft.pages`, detail: 'deleted permanently' }, 'permanent'],
    [{ op: 'FREE', path: `${H}/.Trash/old.zip`, detail: 'auto-empty after 7 days' }, 'permanent'],
    [{ op: 'TRASH', path: `${H}/Downloads/a.dmg`, detail: 'uninstalled' }, 'trashed'],
    [{ op: 'ADMIN-DELETE', path: `${H}/.Trash/x`, detail: '' }, null],
  ])('the history line %j went %s', (entry, kind) => {
    expect(lineKind(entry)).toBe(kind);
  });
});

describe('the words', () => {
  const MB = 1_000_000;
  const say = (totals, putBack = true) => describeRemoval(totals, { age: 'just now', putBack });

  it('caches that rebuild are told as freed; nothing says so of files deleted for good', () => {
    expect(say({ rebuilds: 5 * MB, permanent: 0, trashed: 0 })).toMatchObject({
      title: 'All done, 5 MB freed',
      freedNote: 'rebuilds automatically',
      historyNote: 'Freed, rebuilds automatically',
      notice: 'Freed 5 MB just now. Caches rebuild as you use your apps, which is normal.',
      panel: 'Done: 5 MB freed · 0 B to Trash',
    });
    const deleted = say({ rebuilds: 0, permanent: 2 * MB, trashed: 0 });
    expect(deleted).toMatchObject({
      title: 'All done, 2 MB freed',
      detail: '2 MB deleted permanently · 0 B moved to Trash',
      freedNote: 'deleted permanently',
      historyNote: 'Deleted permanently',
      notice: 'Deleted 2 MB permanently just now. It does not come back.',
      panel: 'Done: 2 MB deleted permanently · 0 B to Trash',
    });
    for (const text of Object.values(deleted)) expect(text).not.toMatch(/rebuild/i);
    expect(say({ rebuilds: 3 * MB, permanent: 1 * MB, trashed: 0 })).toMatchObject({
      freedNote: '3 MB rebuilds automatically, 1 MB deleted permanently',
      notice: 'Freed 4 MB just now. 1 MB of it was deleted permanently and does not come back.',
      panel: 'Done: 4 MB freed, 1 MB of it permanently · 0 B to Trash',
    });
  });

  it('an item deleted for good that weighs nothing (a link) is told as deleted, nowhere as rebuilding', () => {
    const link = say({ rebuilds: 0, permanent: 0, trashed: 0, items: { rebuilds: 0, permanent: 1, trashed: 0 } });
    expect(link).toMatchObject({
      freedNote: 'deleted permanently',
      historyNote: 'Deleted permanently',
      panel: 'Done: 0 B deleted permanently · 0 B to Trash',
    });
    for (const text of Object.values(link)) expect(text).not.toMatch(/rebuild/i);
  });

  it('what only went to the Trash is told as moved, with Finder named only where it puts things back', () => {
    const moved = say({ rebuilds: 0, permanent: 0, trashed: 3 * MB });
    expect(moved).toMatchObject({
      headline: '3 MB to Trash',
      title: 'All done, 3 MB moved to the Trash',
      notice: 'Moved 3 MB to the Trash just now. That space frees up when you empty it.',
      historyNote: 'In Trash, put back anytime from Finder',
      trashNote: 'recover anytime from Finder',
    });
    const linux = say({ rebuilds: 1 * MB, permanent: 0, trashed: 3 * MB }, false);
    expect(linux).toMatchObject({
      historyNote: 'In Trash, move it back out anytime',
      trashNote: 'recover anytime from the Trash',
      notice: 'Freed 1 MB just now, and moved 3 MB to the Trash. That part frees up when you empty it.',
    });
    for (const text of Object.values(linux)) expect(text).not.toMatch(/Finder/);
  });
});
