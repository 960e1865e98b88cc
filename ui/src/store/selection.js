// Pure rules over the store's state record, shared by the store's actions and
// its event updaters.
import { categoryForSource } from './categories.js';

export function selectedIn(state, item) {
  if (item.tier === 'red') return false;
  const override = state.reviewOverride.get(item.path);
  return override === undefined ? item.tier === 'green' : override;
}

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
  return out;
}

// The end of a clean: only what a progress record shows as freed or trashed
// leaves the lists. A path reported skipped by any record stays, and so does
// anything sent but never reported.
export function pruneCleaned(sources, cleanEvents) {
  const skipped = new Set();
  const removed = new Set();
  for (const e of cleanEvents) {
    if (e.verb === 'skipped') skipped.add(e.path);
    else if (e.verb === 'freed' || e.verb === 'trashed') removed.add(e.path);
  }
  for (const p of skipped) removed.delete(p);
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
// sources that could look (the scan summary's own rule), after any cleans.
export function scanTotal(sources) {
  let total = 0;
  for (const result of sources.values()) {
    if (result.skipped != null) continue;
    for (const item of result.items ?? []) if (item.tier !== 'red') total += Number(item.size) || 0;
  }
  return total;
}
