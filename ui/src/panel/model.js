// The panel's figures and sentences as it shows them, pure so that they test
// without a page.
import { formatBytes, formatNumber } from '../format.js';

// A meter's share, at most 100.
export const meterPct = (pct) => Math.min(100, pct);

// How full the start-up disk is, 0 before its figures arrive or for a disk of no size.
export function diskUsedPct(disk) {
  if (disk === null || disk.total_bytes === 0) return 0;
  return meterPct(Math.max(0, Math.round(((disk.total_bytes - disk.free_bytes) / disk.total_bytes) * 100)));
}

// What a running quick clean has taken so far, freed and moved to the Trash together.
export const cleanedBytes = (progress) => progress.freed_bytes + progress.trashed_bytes;

// What the running view shows of the panel's quick clean from its last record (`progress`)
// and its last report from within an item (`working`): the bytes taken so far, the item
// at hand among them; how many items are done of how many; and the item at hand with
// how many of its entries went, while one reports. A report its item's record has
// already ended counts no more.
export function runningFigures(progress, working) {
  const done = progress?.done ?? 0;
  const within = working && working.position > done ? working : null;
  return {
    bytes: (progress ? cleanedBytes(progress) : 0) + (within?.went_bytes ?? 0),
    done,
    total: progress?.total ?? within?.total ?? 0,
    current: within ? { name: String(within.name ?? ''), entries: within.went_entries } : null,
  };
}

// The item at hand and how far into it the clean is.
export const currentLine = ({ name, entries }) =>
  `${name} · ${formatNumber(entries, 0)} item${entries === 1 ? '' : 's'} so far`;

export const WAITING_FOR_WINDOW = "Waiting for the clean in Quvel's window…";

export const PASSWORD_PROMPT = 'macOS will now ask for your password. This is normal.';

// How freeing `n` bytes of inactive memory went.
export const purgedSentence = (n) =>
  n > 0
    ? `Freed ${formatBytes(n)} of cache. macOS re-caches as you work, so the figure climbs back.`
    : 'macOS chose to keep the cache. It decides what is still worth holding.';

// The first item a quick clean kept and why, then how many more, for the line under its "Done":
// the count alone would leave the user guessing what stayed.
export function skippedNote(kept) {
  const list = Array.isArray(kept) ? kept : [];
  if (list.length === 0) return '';
  const [first] = list;
  const more = list.length - 1;
  return `${String(first?.name ?? '')}: ${String(first?.reason ?? '')}${more > 0 ? ` · ${more} more in History` : ''}`;
}
