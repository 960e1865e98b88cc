import { describe, expect, it } from 'vitest';
import { spaceEntry } from '../../testing/fakeData.js';
import {
  applyListing,
  applySize,
  canGoBack,
  canGoForward,
  cssEscape,
  emptySizes,
  historyBack,
  historyCurrent,
  historyPush,
  listingFailed,
  newHistory,
  sortSpaceEntries,
  spaceCrumbs,
} from './model.js';

const H = '/Users/ann';
const listing = (path, entries) => ({ path, entries });

describe('the history of visited folders', () => {
  it('going back and opening another folder drops what lay ahead', () => {
    let h = newHistory('A');
    h = historyPush(historyPush(h, 'B'), 'C');
    h = historyBack(h);
    expect(historyCurrent(h)).toBe('B');
    expect(canGoForward(h)).toBe(true);
    h = historyPush(h, 'D');
    expect(h).toEqual({ entries: ['A', 'B', 'D'], cursor: 2 });
    expect(canGoForward(h)).toBe(false);
    expect(canGoBack(h)).toBe(true);
  });

  it('opening the current folder adds nothing', () => {
    const h = historyPush(newHistory('A'), 'B');
    expect(historyPush(h, 'B')).toBe(h);
  });
});

describe('breadcrumbs', () => {
  it.each([
    ['/', 'Macintosh HD', '/Users/x/Music', [['Macintosh HD', '/'], ['Users', '/Users'], ['x', '/Users/x'], ['Music', '/Users/x/Music']]],
    [H, 'Home', H, [['Home', H]]],
    [H, 'Home', `${H}/Library/Caches`, [['Home', H], ['Library', `${H}/Library`], ['Caches', `${H}/Library/Caches`]]],
    // Same beginning as text, another folder.
    ['/Volumes/Data', 'Data', '/Volumes/Data2/Photos', [['/Volumes/Data2/Photos', '/Volumes/Data2/Photos']]],
    ['/Volumes/Data', 'Data', '/Volumes/Data/Photos', [['Data', '/Volumes/Data'], ['Photos', '/Volumes/Data/Photos']]],
    [H, 'Home', '/Applications', [['/Applications', '/Applications']]],
    [H, 'Home', '', []],
  ])('root %s (%s), folder %s', (root, name, folder, expected) => {
    expect(spaceCrumbs(root, name, folder).map((c) => [c.label, c.path])).toEqual(expected);
  });
});

describe('folder sizes against the listing', () => {
  const answer = listing(H, [
    spaceEntry(`${H}/big.iso`, { size: 5_000 }),
    spaceEntry(`${H}/Alpha`, { is_dir: true }),
    spaceEntry(`${H}/zeta`, { is_dir: true }),
  ]);

  it('re-orders by size once the last folder is measured, names breaking ties', () => {
    let v = applyListing(emptySizes(), answer);
    v = applySize(v, { path: `${H}/zeta`, size: 9_000 }, false);
    expect(v.listing.entries.map((e) => e.name)).toEqual(['big.iso', 'Alpha', 'zeta']);
    v = applySize(v, { path: `${H}/Alpha`, size: 9_000 }, false);
    expect(v.listing.entries.map((e) => [e.name, e.size, e.sizing])).toEqual([
      ['Alpha', 9_000, false],
      ['zeta', 9_000, false],
      ['big.iso', 5_000, false],
    ]);
  });

  it('a size that comes before its listing is applied when the listing arrives', () => {
    let v = applySize(emptySizes(), { path: `${H}/Alpha`, size: 7_000 }, true);
    v = applySize(v, { path: `${H}/zeta`, size: 1_000 }, true);
    v = applyListing(v, answer);
    expect(v.listing.entries.map((e) => [e.name, e.sizing])).toEqual([
      ['Alpha', false],
      ['big.iso', false],
      ['zeta', false],
    ]);
    expect(v.early.size).toBe(0);
  });

  it('a size for the folder on screen is kept for the listing on its way too', () => {
    let v = applyListing(emptySizes(), answer);
    v = applySize(v, { path: `${H}/Alpha`, size: 7_000 }, true);
    expect(v.listing.entries.find((e) => e.name === 'Alpha').size).toBe(7_000);
    v = applyListing(v, answer);
    expect(v.listing.entries.find((e) => e.name === 'Alpha')).toMatchObject({ size: 7_000, sizing: false });
  });

  it('sizes of other listings are dropped when nothing is on its way, and after a failed listing', () => {
    let v = applyListing(emptySizes(), answer);
    v = applySize(v, { path: '/elsewhere/x', size: 1 }, false);
    expect(v.early.size).toBe(0);
    v = applySize(v, { path: '/elsewhere/x', size: 1 }, true);
    expect(listingFailed(v).early.size).toBe(0);
  });

  it('a second size for the same folder changes nothing', () => {
    let v = applyListing(emptySizes(), answer);
    v = applySize(v, { path: `${H}/Alpha`, size: 7_000 }, false);
    const again = applySize(v, { path: `${H}/Alpha`, size: 1 }, false);
    expect(again).toBe(v);
  });

  it('sorts by size, then by name in the reader’s order', () => {
    const e = (name, size) => ({ name, size });
    expect(sortSpaceEntries([e('b', 1), e('B', 1), e('a', 1), e('c', 2)]).map((x) => x.name)).toEqual(['c', 'a', 'b', 'B']);
  });
});

describe('selectors from paths', () => {
  it.each([
    [`${H}/a"b].png`, 'a"b].png'],
    [`${H}/it's [1].txt`, "it's [1].txt"],
    [`${H}/back\\slash`, 'back\\slash'],
    ['1 starts with a digit', '1 starts with a digit'],
  ])('finds exactly the row of %s', (path) => {
    document.body.innerHTML = '';
    for (const p of [path, `${path}x`, '/other']) {
      const row = document.createElement('div');
      row.setAttribute('data-path', p);
      document.body.appendChild(row);
    }
    const found = document.querySelectorAll(`[data-path="${cssEscape(path)}"]`);
    expect([...found].map((r) => r.getAttribute('data-path'))).toEqual([path]);
  });
});
