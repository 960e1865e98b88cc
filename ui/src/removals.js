// How a removal is told to the user, decided in one place from how each item
// went: freed from a cache that rebuilds by itself, deleted for good (a Trash
// item, a file the user chose to delete permanently), or moved to the Trash.
// The summary, the History, the overview's notice and the panel all say it
// with these words, and every permanent deletion names its items alike.
import { formatBytes } from './format.js';
import { hasPutBack } from './platform.js';

// What goes for good, by name: the first few, then how many more, so that
// nothing is deleted permanently without the user having seen what it is.
export const NAMED_ITEMS = 3;
export function namedItems(items) {
  const names = items.map((i) => String(i?.name ?? ''));
  if (names.length <= NAMED_ITEMS) {
    return names.length < 2 ? names.join('') : `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
  }
  return `${names.slice(0, NAMED_ITEMS).join(', ')} and ${names.length - NAMED_ITEMS} more`;
}

// The history line a permanent deletion writes beside its FREE.
export const PERMANENT_DETAIL = 'deleted permanently';

// Sent with these, an item is the user's own and is not coming back.
const PERMANENT_CATEGORIES = new Set(['trash', 'manual_delete']);

export function isInTrash(path) {
  return typeof path === 'string' && path.split('/').some((part) => part === '.Trash' || part === '.Trashes');
}

// "rebuilds", "permanent" or "trashed" for a progress record, by the category
// its request was sent with (unknown for another window's job: then by where
// it lay); null for a skipped one.
export function recordKind(record, category) {
  if (record?.verb === 'trashed') return 'trashed';
  if (record?.verb !== 'freed') return null;
  return PERMANENT_CATEGORIES.has(category) || isInTrash(record.path) ? 'permanent' : 'rebuilds';
}

// The same for a history line: automatic emptying and lines written before
// permanent deletions said so are known by lying in a Trash.
export function lineKind(entry) {
  if (entry?.op === 'TRASH') return 'trashed';
  if (entry?.op !== 'FREE') return null;
  return entry.detail === PERMANENT_DETAIL || isInTrash(entry.path) ? 'permanent' : 'rebuilds';
}

const bytes = (v) => Math.max(0, Number(v) || 0);

export const noRemoval = () => ({ rebuilds: 0, permanent: 0, trashed: 0 });

// The bytes of each kind over a run of progress records; `sent` gives the
// category of each path this window asked for.
export function recordTotals(records, sent = []) {
  const categoryOf = new Map(sent.map((r) => [r.path, r.category]));
  const totals = noRemoval();
  for (const r of records) {
    const kind = recordKind(r, categoryOf.get(r.path));
    if (kind) totals[kind] += bytes(r.size);
  }
  return totals;
}

// Adds one history line's bytes to its kind.
export function addLine(totals, entry) {
  const kind = lineKind(entry);
  if (kind) totals[kind] += bytes(entry.bytes);
  return totals;
}

// Every sentence of a removal, from its totals ({rebuilds, permanent,
// trashed}); `skipped` counts items kept, `age` says when ("2 min ago").
export function describeRemoval(totals, { skipped = 0, age = '', putBack = hasPutBack() } = {}) {
  const rebuilds = bytes(totals?.rebuilds);
  const permanent = bytes(totals?.permanent);
  const trashed = bytes(totals?.trashed);
  const freed = rebuilds + permanent;
  const f = formatBytes;
  const onlyMoved = freed === 0 && trashed > 0;

  let freedPart = `${f(rebuilds)} freed instantly (rebuilds)`;
  if (permanent > 0) freedPart = rebuilds === 0 ? `${f(permanent)} deleted permanently` : `${freedPart} · ${f(permanent)} deleted permanently`;

  let freedNote = 'rebuilds automatically';
  if (permanent > 0) freedNote = rebuilds === 0 ? 'deleted permanently' : `${f(rebuilds)} rebuilds automatically, ${f(permanent)} deleted permanently`;

  let historyNote = 'Freed, rebuilds automatically';
  if (trashed > 0) historyNote = putBack ? 'In Trash, put back anytime from Finder' : 'In Trash, move it back out anytime';
  else if (permanent > 0) historyNote = rebuilds === 0 ? 'Deleted permanently' : 'Freed; what was deleted permanently does not come back';

  let notice;
  if (onlyMoved) notice = `Moved ${f(trashed)} to the Trash ${age}. That space frees up when you empty it.`;
  else {
    const head = rebuilds === 0 && permanent > 0 ? `Deleted ${f(permanent)} permanently ${age}` : `Freed ${f(freed)} ${age}`;
    let tail = '. Caches rebuild as you use your apps, which is normal.';
    if (trashed > 0) tail = `, and moved ${f(trashed)} to the Trash. That part frees up when you empty it.`;
    else if (permanent > 0) tail = rebuilds === 0 ? '. It does not come back.' : `. ${f(permanent)} of it was deleted permanently and does not come back.`;
    notice = `${head}${tail}`;
  }

  const panelFreed = permanent === 0 ? `${f(freed)} freed` : rebuilds === 0 ? `${f(permanent)} deleted permanently` : `${f(freed)} freed, ${f(permanent)} of it permanently`;

  return {
    // What left the disk, or, when nothing did, what went to the Trash.
    headline: onlyMoved ? `${f(trashed)} to Trash` : `${f(freed)} freed`,
    title: onlyMoved ? `All done, ${f(trashed)} moved to the Trash` : `All done, ${f(freed)} freed`,
    detail: `${freedPart} · ${f(trashed)} moved to Trash${skipped > 0 ? ` · ${skipped} skipped` : ''}`,
    freedNote,
    trashNote: putBack ? 'recover anytime from Finder' : 'recover anytime from the Trash',
    historyNote,
    notice,
    panel: `Done: ${panelFreed} · ${f(trashed)} to Trash`,
  };
}
