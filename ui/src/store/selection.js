// Pure rules over the store's state record: what is selected, what a clean is
// sent, what its end leaves listed, and what the last scan found in all.
import { categoryForSource } from './categories.js';
import { contains, outermost, placeSet } from './paths.js';

// Red is never selected; otherwise the user's choice for the path, else green.
export function selectedIn(state, item) {
  if (item.tier === 'red') return false;
  const override = state.reviewOverride.get(item.path);
  return override === undefined ? item.tier === 'green' : override;
}

// The user's choice for an item: a red item never changes, any other flips.
export function reviewToggled(state, item) {
  if (!item || item.tier === 'red') return state;
  const reviewOverride = new Map(state.reviewOverride);
  reviewOverride.set(item.path, !selectedIn(state, item));
  return { ...state, reviewOverride };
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
export function removedPaths(events) {
  return events.filter((e) => e.verb === 'freed' || e.verb === 'trashed').map((e) => e.path);
}

export function removedBy(events) {
  return placeSet(removedPaths(events));
}

// What the ends after the `end`th removed, for a list a screen asked for then:
// the list it holds may still show it until it lists again.
export function removedSince(state, end) {
  return placeSet((state.removals ?? []).filter((r) => r.end > end).flatMap((r) => r.paths));
}

// A duplicate group that lost copies: a single copy left is no duplicate; a
// group that lost its kept copy keeps the newest of the rest (the finder's
// own rule), first; what is wasted shrinks with the copies gone.
function prunedGroup(group, removed) {
  const files = (group.files ?? []).filter((f) => !removed.has(f.path));
  if (files.length === (group.files ?? []).length) return group;
  if (files.length < 2) return null;
  const size = files[0].size;
  let kept = files;
  if (!files.some((f) => f.keep === true)) {
    const newest = Math.max(...files.map((f) => f.modified_ms));
    const first = files.findIndex((f) => f.modified_ms === newest);
    kept = [{ ...files[first], keep: true }, ...files.filter((_, i) => i !== first)];
  }
  const wasted = group.shared === true ? 0 : Math.min(group.wasted, (files.length - 1) * size);
  return { ...group, files: kept, wasted };
}

// The duplicate report without what a clean removed.
export function pruneDupes(report, events) {
  const removed = removedBy(events);
  if (!report || typeof report !== 'object' || removed.size === 0) return report;
  const groups = (Array.isArray(report.groups) ? report.groups : []).map((g) => prunedGroup(g, removed)).filter(Boolean);
  const large = (Array.isArray(report.large) ? report.large : []).filter((f) => !removed.has(f.path));
  const wasted_total = groups.reduce((sum, g) => sum + g.wasted, 0);
  return { ...report, groups, large, wasted_total };
}

// The installed apps without those a clean removed. What an app left in the
// Library is measured by the app scan, so a clean that removed anything there
// (or inside an app) makes the figures stale until the apps are measured again.
export function pruneApps(state, events) {
  const paths = removedPaths(events);
  if (paths.length === 0) return {};
  const removed = placeSet(paths);
  const apps = state.apps.filter((a) => !removed.has(a.path));
  const library = state.home ? `${state.home}/Library` : null;
  const touches = (p) => (library !== null && (contains(library, p) || contains(p, library))) || apps.some((a) => contains(a.path, p));
  const stale = (apps.length > 0 || state.appsLoading === true) && paths.some(touches);
  return { apps: apps.length === state.apps.length ? state.apps : apps, appsStale: state.appsStale || stale };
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
  return outermost(items).reduce((total, item) => total + item.size, 0);
}

// The sidebar's Trash badge: what the Trash held as last listed, unless the scan has looked
// at it since that listing was asked, or what the last scan found there.
export function trashTotal(state) {
  const listing = state.trashListing;
  const counted = listing !== null && listing.seen === state.trashSourceSeen;
  const items = counted ? listing.items : (state.sources.get('trash')?.items ?? []);
  return items.reduce((sum, i) => sum + i.size, 0);
}
