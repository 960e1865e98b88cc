// The cleaning screen's rules: the figures of the progress view, how each
// record's verb is shown, and what the summary says of the skipped items and
// of the administrator's deletion.
import { describeRemoval, endTotals, isInTrash, namedItems, splitSkipped } from '../../removals.js';
import { keptSkipped } from '../../store/clean.js';
import { totalSize } from '../common.js';

export const ACTIVITY_LINES = 9;
export const SKIPPED_SHOWN = 6;

export const VERBS = Object.freeze({
  skipped: { mark: '⚠', label: 'skipped', color: 'var(--amber-text)' },
  partial: { mark: '◐', label: 'partly', color: 'var(--amber-text)' },
  trashed: { mark: '→', label: 'to Trash', color: 'var(--accent-text)' },
  freed: { mark: '✓', label: 'freed', color: 'var(--green-text)' },
});

// The figures of the progress view. The big figure counts bytes, so the
// percentage does too when the sent sizes are known (a job of this window):
// the share of the sent bytes whose items have been handled, and of the item
// at hand what went of it so far (`working`, the last report from within it).
// Otherwise it counts items. `current` is the request being worked on: the one
// after the last reported, while there is one; `going` what of it went so far
// ({bytes, entries}), while it reports.
export function progressFigures(events, sent = [], working = null) {
  const last = events[events.length - 1];
  const done = last?.done ?? 0;
  const within = working !== null && working.position > done ? working : null;
  const going = within ? { bytes: within.went_bytes, entries: within.went_entries } : null;
  const freed = (last?.freed_bytes ?? 0) + (going?.bytes ?? 0);
  const trashed = last?.trashed_bytes ?? 0;
  const total = last?.total ?? within?.total ?? 0;
  const sentBytes = totalSize(sent);
  let percent;
  if (sentBytes > 0) {
    const atHand = within ? Math.min(going.bytes, sent[within.position - 1]?.size ?? 0) : 0;
    percent = Math.round(((totalSize(events) + atHand) / sentBytes) * 100);
  } else percent = total > 0 ? Math.round((done / total) * 100) : 0;
  percent = Math.max(0, Math.min(100, percent));
  let current = sent.length > 0 && done < sent.length ? sent[done] : null;
  if (within && current?.path !== within.path) current = { path: within.path, name: within.name };
  return { freed, trashed, percent, current, going };
}

// Named as every permanent deletion from the Trash is: the first few, then how many more.
export function adminDeleteBody(plan) {
  const base = `${namedItems(plan.names.map((name) => ({ name })))} are owned by the system, so macOS will ask for your password. They are deleted permanently and cannot be recovered.`;
  if (plan.risks.length === 0) return `${base} Quvel only ever removes whole items you already put in the Trash.`;
  const careful = plan.risks.map((r) => `${r.name} ${r.reason}`).join('; ');
  return `Careful: ${careful}. Removing a part of macOS can stop your Mac starting up properly. Only continue if you are certain you put this in the Trash on purpose.\n\n${base}`;
}

// Nothing was removed when no progress record says an item was freed or
// moved; the byte total alone would call a clean of zero-byte items a failure.
export function nothingRemoved(summary, skipped, events) {
  if (skipped.length === 0) return false;
  if (summary.freed_bytes + summary.trashed_bytes > 0) return false;
  return !events.some((e) => e.verb === 'freed' || e.verb === 'trashed' || e.verb === 'partial');
}

// What the summary shows of a clean's end: the items still there that it
// skipped (an item a record of this clean removed is gone, whatever a second
// request for it said), those something else removed first (`gone`: gone as
// asked, never a failure), the summary's figures with how the freed part went
// by the records, and whether Finder is the way on for some of them: only for what lies
// in the Trash, which Finder can empty with the password.
export function summaryOf(summary, events, sent) {
  const skipped = keptSkipped(summary, events);
  const { kept, gone } = splitSkipped(skipped);
  const removedNothing = nothingRemoved(summary, skipped, events);
  return {
    skipped,
    kept,
    gone,
    freed: summary.freed_bytes,
    trashed: summary.trashed_bytes,
    failed: removedNothing && kept.length > 0,
    allGone: removedNothing && kept.length === 0,
    said: describeRemoval(endTotals(summary, events, sent)),
    finderHint: kept.some((i) => isInTrash(i.path) && i.reason.includes('Finder')),
  };
}

const them = (n) => (n === 1 ? 'it' : 'them');
const was = (n) => (n === 1 ? 'was' : 'were');
const items = (n) => `${n} item${n === 1 ? '' : 's'}`;

// The title and the line under it when this clean removed nothing itself.
export function nothingDoneWords({ kept, gone, failed }) {
  if (failed) {
    const title = `Couldn't remove ${items(kept.length)}`;
    if (gone.length === 0) return { title, line: 'Nothing was removed and nothing was damaged. The reason for each item is below.' };
    const other = `${gone.length} other${gone.length === 1 ? '' : 's'}`;
    return {
      title,
      line: `Nothing was damaged, and ${other} ${was(gone.length)} already gone: something else removed ${them(gone.length)} first. The reason for each item is below.`,
    };
  }
  return {
    title: gone.length === 1 ? 'Already gone' : `All ${gone.length} items already gone`,
    line: `Something else removed ${them(gone.length)} before this clean got there, so there was nothing left to do.`,
  };
}
