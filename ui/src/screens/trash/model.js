// The Trash screen's rules: the rows shown before "Show all" and how the rest
// are drawn, which items are never removed, what a deletion is handed, and
// which items Quvel moved there.
import { formatNumber } from '../../format.js';

export const TRASH_ROWS = 40;
// Rows drawn each frame once "Show all" is pressed.
export const ROWS_PER_FRAME = 200;

// While the rows past the first are being drawn.
export const listingLine = (drawn, count) => `Listing ${formatNumber(drawn, 0)} of ${formatNumber(count, 0)} items…`;

// An item the native side marks red is one a clean would refuse (its reason says
// why): it is never removed, so it is neither recoverable nor offered for deletion.
export const isLocked = (item) => item?.tier === 'red';

// An item the user's own deletion cannot empty: something inside belongs to another user.
export const ADMIN_NEEDED = "Needs an administrator's password";
export const needsAdmin = (item) => !isLocked(item) && item?.foreign === true;

// What a deletion may be offered: everything but the locked items.
export const removable = (items) => items.filter((i) => !isLocked(i));

// What a deletion is handed: the fields the clean reads.
export const record = (item) => ({ path: item.path, name: item.name, size: item.size });

const lastComponent = (path) => path.split('/').filter(Boolean).pop() ?? '';

// The names Quvel's moves have in the Trash: the name each TRASH line says the
// Trash gave it (another when the Trash already held one of that name), else,
// on lines from before that was kept, the last component of the path it moved.
// The display name a TRASH line carries ("webapp · node_modules", "Whisper
// models") is neither.
export function movedNames(entries) {
  return new Set(entries.filter((e) => e.op === 'TRASH').map((e) => e.trash_name || lastComponent(e.path)));
}
