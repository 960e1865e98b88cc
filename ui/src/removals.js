// How a removal is told to the user, decided in one place from how each item
// went: freed from a cache that rebuilds by itself, deleted for good (a Trash
// item, a file the user chose to delete permanently), or moved to the Trash.
// The summary, the History, the overview's notice and the panel all say it
// with these words, and every permanent deletion names its items alike.
import { formatBytes } from './format.js';
import { hasPutBack } from './platform.js';

// What goes, by name: the first few, then how many more, so that nothing is
// removed without the user having seen what it is. Copies of one name (the
// duplicates of a file) are named once, with how many they are.
export const NAMED_ITEMS = 3;
export function namedItems(items) {
  const counts = new Map();
  for (const i of items) {
    const name = String(i?.name ?? '');
    counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  const labels = [...counts].map(([name, n]) => (n > 1 ? `${n} copies of ${name}` : name));
  if (labels.length <= NAMED_ITEMS) {
    return labels.length < 2 ? labels.join('') : `${labels.slice(0, -1).join(', ')} and ${labels[labels.length - 1]}`;
  }
  const named = [...counts.values()].slice(0, NAMED_ITEMS).reduce((sum, n) => sum + n, 0);
  return `${labels.slice(0, NAMED_ITEMS).join(', ')} and ${items.length - named} more`;
}

// The words every confirmation shares: a plural's ending, the bytes of the items it takes,
// and where moved items can be had back from.
export const plural = (n) => (n === 1 ? '' : 's');
export const totalSize = (items) => items.reduce((sum, i) => sum + i.size, 0);
export const backFrom = (putBack) =>
  putBack ? 'Put anything back with Finder\'s "Put Back".' : 'You can take anything back out of the Trash.';

// The history line a permanent deletion writes beside its FREE.
export const PERMANENT_DETAIL = 'deleted permanently';

// Sent with these, an item is the user's own and is not coming back.
const PERMANENT_CATEGORIES = new Set(['trash', 'manual_delete']);

export function isInTrash(path) {
  return typeof path === 'string' && path.split('/').some((part) => part === '.Trash' || part === '.Trashes');
}

// "rebuilds", "permanent" or "trashed" for a progress record, by the category
// its request was sent with (unknown for another window's job: then by where
// it lay); null for a skipped one. What went of a partial item went for good
// as a freed one does.
export function recordKind(record, category) {
  if (record?.verb === 'trashed') return 'trashed';
  if (record?.verb !== 'freed' && record?.verb !== 'partial') return null;
  return PERMANENT_CATEGORIES.has(category) || isInTrash(record.path) ? 'permanent' : 'rebuilds';
}

// The bytes a record counts: what went of a partial item, the size of any other.
export const recordBytes = (record) => (record.verb === 'partial' ? record.went ?? 0 : record.size);

// The same for a history line: automatic emptying and lines written before
// permanent deletions said so are known by lying in a Trash.
export function lineKind(entry) {
  if (entry?.op === 'TRASH') return 'trashed';
  if (entry?.op !== 'FREE') return null;
  return entry.detail === PERMANENT_DETAIL || isInTrash(entry.path) ? 'permanent' : 'rebuilds';
}

const bytes = (v) => Math.max(0, Number(v) || 0);

// Bytes of each kind, and in `items` how many items went each way: a link deleted for good
// weighs 0 B and is still a permanent deletion.
export const noRemoval = () => ({ rebuilds: 0, permanent: 0, trashed: 0, items: { rebuilds: 0, permanent: 0, trashed: 0 } });

const add = (totals, kind, size) => {
  if (!kind) return totals;
  totals[kind] += bytes(size);
  totals.items[kind] += 1;
  return totals;
};

// The bytes of each kind over a run of progress records; `sent` gives the
// category of each path this window asked for.
export function recordTotals(records, sent = []) {
  const categoryOf = new Map(sent.map((r) => [r.path, r.category]));
  const totals = noRemoval();
  for (const r of records) add(totals, recordKind(r, categoryOf.get(r.path)), recordBytes(r));
  return totals;
}

// Adds one history line's bytes to its kind.
export const addLine = (totals, entry) => add(totals, lineKind(entry), entry.bytes);

// A job's end as the summary counts it, split by its records into what rebuilds and what
// went for good.
export function endTotals(summary, records, sent = []) {
  const by = recordTotals(records, sent);
  const freed = bytes(summary?.freed_bytes);
  const permanent = Math.min(freed, by.permanent);
  return { rebuilds: freed - permanent, permanent, trashed: bytes(summary?.trashed_bytes), items: by.items };
}

// The cleaning engine's sentence for an item that was there when the job judged it and
// had left before the job acted: something else removed it, so it is gone as asked.
export const ALREADY_GONE = 'Already gone. Something else removed it first.';

// The skipped items of an end split into those still there (`kept`) and those another job
// removed first (`gone`).
export function splitSkipped(skipped) {
  const list = Array.isArray(skipped) ? skipped : [];
  const gone = list.filter((i) => i?.reason === ALREADY_GONE);
  return { kept: list.filter((i) => i?.reason !== ALREADY_GONE), gone };
}

// Every sentence of a removal, from its totals ({rebuilds, permanent,
// trashed}, and `items`, how many items went each way, where known);
// `skipped` counts items kept, `gone` those something else removed first,
// `age` says when ("2 min ago").
export function describeRemoval(totals, { skipped = 0, gone = 0, age = '', putBack = hasPutBack() } = {}) {
  const rebuilds = bytes(totals?.rebuilds);
  const permanent = bytes(totals?.permanent);
  const trashed = bytes(totals?.trashed);
  // A kind took part when it weighs something or an item went that way.
  const took = (kind, weight) => weight > 0 || bytes(totals?.items?.[kind]) > 0;
  const anyRebuilds = took('rebuilds', rebuilds);
  const anyPermanent = took('permanent', permanent);
  const anyTrashed = took('trashed', trashed);
  const freed = rebuilds + permanent;
  const f = formatBytes;
  const onlyMoved = !anyRebuilds && !anyPermanent && anyTrashed;
  const onlyPermanent = anyPermanent && !anyRebuilds;

  let freedPart = `${f(rebuilds)} freed instantly (rebuilds)`;
  if (anyPermanent) freedPart = onlyPermanent ? `${f(permanent)} deleted permanently` : `${freedPart} · ${f(permanent)} deleted permanently`;

  let freedNote = 'rebuilds automatically';
  if (anyPermanent) freedNote = onlyPermanent ? 'deleted permanently' : `${f(rebuilds)} rebuilds automatically, ${f(permanent)} deleted permanently`;

  let historyNote = 'Freed, rebuilds automatically';
  if (anyTrashed) historyNote = putBack ? 'In Trash, put back anytime from Finder' : 'In Trash, move it back out anytime';
  else if (anyPermanent) historyNote = onlyPermanent ? 'Deleted permanently' : 'Freed; what was deleted permanently does not come back';
  else if (!anyRebuilds) historyNote = 'Nothing was removed';

  let notice;
  if (onlyMoved) notice = `Moved ${f(trashed)} to the Trash ${age}. That space frees up when you empty it.`;
  else {
    const head = onlyPermanent ? `Deleted ${f(permanent)} permanently ${age}` : `Freed ${f(freed)} ${age}`;
    let tail = '. Caches rebuild as you use your apps, which is normal.';
    if (anyTrashed) tail = `, and moved ${f(trashed)} to the Trash. That part frees up when you empty it.`;
    else if (anyPermanent) tail = onlyPermanent ? '. It does not come back.' : `. ${f(permanent)} of it was deleted permanently and does not come back.`;
    notice = `${head}${tail}`;
  }

  const panelFreed = !anyPermanent ? `${f(freed)} freed` : onlyPermanent ? `${f(permanent)} deleted permanently` : `${f(freed)} freed, ${f(permanent)} of it permanently`;
  const kept = bytes(skipped) > 0 ? ` · ${skipped} skipped` : '';
  const before = bytes(gone) > 0 ? ` · ${gone} already gone` : '';

  return {
    // What left the disk, or, when nothing did, what went to the Trash.
    headline: onlyMoved ? `${f(trashed)} to Trash` : `${f(freed)} freed`,
    title: onlyMoved ? `All done, ${f(trashed)} moved to the Trash` : `All done, ${f(freed)} freed`,
    detail: `${freedPart} · ${f(trashed)} moved to Trash${kept}`,
    freedNote,
    trashNote: putBack ? 'recover anytime from Finder' : 'recover anytime from the Trash',
    historyNote,
    notice,
    panel: `Done: ${panelFreed} · ${f(trashed)} to Trash${kept}${before}`,
  };
}
