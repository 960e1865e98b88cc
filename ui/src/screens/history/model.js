// The history log as cleanups and as audit lines.
import { formatBytes, plainReason, tildePath } from '../../format.js';
import { shownPath } from '../../wirePath.js';
import { addLine, describeRemoval, noRemoval } from '../../removals.js';

export const AUDIT_LINES = 200;

// One cleanup per DONE line, from the FREE, TRASH and SKIP lines before it;
// newest first. Lines after the last DONE line belong to no cleanup. Its
// bytes are kept by how they went: `rebuilds`, `permanent` (both freed) and
// `trashed`.
export function groupCleanups(entries) {
  const cleanups = [];
  let totals = noRemoval();
  let skipped = 0;
  for (const e of entries) {
    if (e.op === 'SKIP') skipped += 1;
    else if (e.op === 'DONE') {
      cleanups.push({ when: e.ts_ms, ...totals, freed: totals.rebuilds + totals.permanent, skipped });
      totals = noRemoval();
      skipped = 0;
    } else addLine(totals, e);
  }
  return cleanups.reverse();
}

const VERBS = { FREE: 'freed', TRASH: '→ Trash', SKIP: 'skipped', 'ADMIN-DELETE': 'deleted' };

const two = (n) => String(n).padStart(2, '0');

function stamp(ms) {
  const d = new Date(ms);
  const date = `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
  return `${date} ${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

// A DONE line's detail names byte counts as plain numbers ("955756544 freed");
// the audit line shows them as sizes.
// Lines written before the count was worded for one read "1 apps uninstalled".
export function formatDoneDetail(detail) {
  return detail
    .replace(/\b(\d+)( freed| to Trash)\b/g, (_, n, what) => `${formatBytes(Number(n))}${what}`)
    .replace(/^1 apps uninstalled\b/, '1 app uninstalled');
}

// A history line's path is already display text. A pseudo-path
// ("appcache://Slack", "docker://build-cache") is no place the user could look
// for: the line names the item as its group did.
function placeOf(entry, home) {
  const { path } = entry;
  if (path.startsWith('/') || path === '') return tildePath(path, shownPath(home));
  return entry.name || path;
}

export const PLACE_COLUMN = 42;

// Why an item stayed, after its size: a SKIP line says so in its detail (lines written
// before it was kept have none, and read as they always did).
function skipReason(entry, home) {
  if (entry.op !== 'SKIP' || !entry.detail) return '';
  return `  ${plainReason(entry.detail, home)}`;
}

// One audit line in its columns: `head` (the time stamp and the operation), `place` with the
// blanks `pad` that fill its column, and `tail` (the verb, the size and a skip's reason); a
// DONE line is all head. A name can hold characters that a monospaced font draws wider than
// one column (the U+FFFD of a name that is not UTF-8 takes two), so the page sets the place
// column by width and counts on the blanks only in the text.
// `home`: the home folder's wire form; without one, the page's.
export function logLineParts(entry, home) {
  const { op } = entry;
  if (op === 'DONE') return { head: `${stamp(entry.ts_ms)}  DONE   ${formatDoneDetail(entry.detail)}`, place: null, pad: '', tail: '' };
  const verb = Object.hasOwn(VERBS, op) ? VERBS[op] : op.toLowerCase();
  const place = placeOf(entry, home);
  return {
    head: `${stamp(entry.ts_ms)}  ${op.padEnd(5)}  `,
    place,
    pad: ' '.repeat(Math.max(0, PLACE_COLUMN - place.length)),
    tail: ` ${verb.padEnd(8)} ${formatBytes(entry.bytes)}${skipReason(entry, home)}`,
  };
}

export function formatLogLine(entry, home) {
  const { head, place, pad, tail } = logLineParts(entry, home);
  return `${head}${place ?? ''}${pad}${tail}`;
}

// A cleanup's three lines, worded by how its items went.
export function cleanupLines(cleanup) {
  const { headline, detail, historyNote } = describeRemoval(cleanup, { skipped: cleanup.skipped });
  return { headline, detail, note: historyNote };
}

// The audit log's lines in their columns: the last ones, oldest first.
export const auditLines = (entries, home) => entries.slice(-AUDIT_LINES).map((entry) => logLineParts(entry, home));
