// Pure rules over the store's state record: what is selected, what a clean is
// sent, what its end leaves listed, and what the last scan found in all.
import { categoryForSource } from './categories.js';
import { outermost, placeSet } from './paths.js';

// Red is never selected; otherwise the user's choice for the path, else green.
export function selectedIn(state, item) {
  if (item.tier === 'red') return false;
  const override = state.reviewOverride.get(item.path);
  return override === undefined ? item.tier === 'green' : override;
}

// The selected items of the given categories, in source order. An item that
// another selected item holds (~/.cache/torch/hub inside ~/.cache/torch), or
// one found twice, is counted and sent once, as the outer item: removing the
// outer one removes it too.
export function itemsForIn(state, ids) {
  const wanted = new Set(ids);
  const out = [];
  for (const result of state.sources.values()) {
    for (const item of result.items ?? []) {
      if (item.tier === 'red') continue;
      const category = categoryForSource(item.category);
      if (!category || !wanted.has(category.id)) continue;
      if (selectedIn(state, item)) out.push(item);
    }
  }
  return outermost(out);
}

// The places a run of progress records removed: every path a record shows
// freed or moved to the Trash. Whatever lies inside one of them is gone too,
// even where another record of the same path says skipped (the second
// request for a folder that had already gone).
export function removedBy(events) {
  return placeSet(events.filter((e) => e.verb === 'freed' || e.verb === 'trashed').map((e) => e.path));
}

// The end of a clean: what its records removed leaves the lists, together with
// everything inside it. What was skipped, or sent and never reported, stays.
export function pruneCleaned(sources, events) {
  const removed = removedBy(events);
  if (removed.size === 0) return sources;
  const next = new Map();
  for (const [name, result] of sources) {
    const items = result.items ?? [];
    const kept = items.filter((i) => !removed.has(i.path));
    next.set(name, kept.length === items.length ? result : { ...result, items: kept });
  }
  return next;
}

// What the last scan found: the total of every item that is not red, over the
// sources that could look (the scan summary's own rule), after any cleans,
// each place counted once.
export function scanTotal(sources) {
  const items = [];
  for (const result of sources.values()) {
    if (result.skipped != null) continue;
    for (const item of result.items ?? []) if (item.tier !== 'red') items.push(item);
  }
  return outermost(items).reduce((total, item) => total + (Number(item.size) || 0), 0);
}

// The sidebar's Trash badge: what the Trash held after the last clean, or what
// the last scan found there.
export function trashTotal(state) {
  if (state.trashAfterClean !== null) return state.trashAfterClean;
  const items = state.sources.get('trash')?.items ?? [];
  return items.reduce((sum, i) => sum + (Number(i.size) || 0), 0);
}
