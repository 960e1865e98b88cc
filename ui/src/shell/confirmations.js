// The confirmations the window shell asks before removals. Each pending
// record names its kind and carries the kind's data. Every one says how many
// items it takes and what becomes of them, names hand-picked files (the
// first few, then how many more), and promises Finder's "Put Back" only where
// there is one.
import { formatBytes } from '../format.js';
import { hasPutBack } from '../platform.js';
import { namedItems } from '../removals.js';

const plural = (n) => (n === 1 ? '' : 's');
const total = (items) => items.reduce((sum, i) => sum + i.size, 0);

// Where the moved items can be had back from.
const backFrom = (putBack) =>
  putBack ? 'Put anything back with Finder\'s "Put Back".' : 'You can take anything back out of the Trash.';
const backFromFinder = (putBack, them = 'them') =>
  putBack ? `you can put ${them} back from Finder` : `you can take ${them} back out of it`;

// The files of which every copy goes: named when there is one.
function everyCopy(pending, deleting) {
  const names = Array.isArray(pending.everyCopyOf) ? pending.everyCopyOf : [];
  if (names.length === 0) return '';
  const what = names.length === 1 ? names[0] : `${names.length} files`;
  return deleting
    ? ` This deletes every copy of ${what}: no copy of ${names.length === 1 ? 'it' : 'them'} stays on this Mac.`
    : ` Every copy of ${what} goes, so no copy stays outside the Trash.`;
}

// `context`: the selected Trash items and how many the Trash holds, for
// "emptyTrash"; whether the system has Finder's "Put Back".
export function confirmationText(pending, context = {}) {
  const { trashSelected = [], trashListed = 0, putBack = hasPutBack() } = context && typeof context === 'object' ? context : {};
  switch (pending.kind) {
    case 'emptyTrash': {
      // Only the selected Trash items go: it empties the Trash only when that is all of them.
      const n = trashSelected.length;
      const size = formatBytes(total(trashSelected));
      const rest = Math.max(0, trashListed - n);
      const tail =
        " Everything else is either freed instantly or moved to the Trash. Set Auto-empty to a delay in Settings if you'd rather the Trash age out on its own.";
      const named = `${namedItems(trashSelected)} (${size})`;
      if (rest === 0) {
        return {
          title: 'Empty Trash too?',
          body: `This clean includes the Trash: ${named} will be deleted permanently and cannot be undone.${tail}`,
          confirmLabel: 'Empty Trash',
          danger: true,
          icon: 'trash',
        };
      }
      return {
        title: `Delete ${n} Trash item${plural(n)} too?`,
        body: `This clean includes the ${n} selected item${plural(n)} of the Trash: ${named} will be deleted permanently and cannot be undone. The other ${rest} item${plural(rest)} stay${rest === 1 ? 's' : ''} in the Trash.${tail}`,
        confirmLabel: `Delete ${n} item${plural(n)}`,
        danger: true,
        icon: 'trash',
      };
    }
    case 'deleteTrashItems': {
      const n = pending.items.length;
      return {
        title: `Delete ${n} item${plural(n)} permanently?`,
        body: `This permanently deletes ${namedItems(pending.items)} (${formatBytes(total(pending.items))}) from your Trash and cannot be undone.`,
        confirmLabel: 'Delete Permanently',
        danger: true,
        icon: 'trash',
      };
    }
    case 'uninstallDetailed': {
      const { app, paths } = pending;
      const k = paths.length - 1;
      return {
        title: `Uninstall ${app.name}?`,
        body: `${app.name} and ${k} checked leftover${paths.length === 2 ? '' : 's'} (${formatBytes(pending.total)} total) will move to the Trash, so ${backFromFinder(putBack)}. macOS may ask for your password, which is normal.`,
        confirmLabel: 'Uninstall',
        danger: false,
        icon: 'uninstall',
      };
    }
    case 'uninstall': {
      const { apps } = pending;
      const n = apps.length;
      const size = apps.reduce((sum, a) => sum + a.size + a.leftover_bytes, 0);
      return {
        title: `${n} app${plural(n)} to Trash?`,
        body: `${apps.map((a) => a.name).join(', ')} will be moved to Trash with ${n === 1 ? 'its' : 'their'} leftovers (${formatBytes(size)} total). ${n === 1 ? 'It goes' : 'They go'} to the Trash, so ${backFromFinder(putBack, n === 1 ? 'it' : 'them')}. macOS may ask for your password, which is normal.`,
        confirmLabel: 'Uninstall',
        danger: false,
        icon: 'uninstall',
      };
    }
    case 'screenshots': {
      const n = pending.items.length;
      return {
        title: `${n} screenshot${plural(n)} to Trash?`,
        body: `${namedItems(pending.items)} (${formatBytes(total(pending.items))}) will move to the Trash. ${backFrom(putBack)} Nothing is permanently deleted, and the space comes back once you empty the Trash.`,
        confirmLabel: 'Move to Trash',
        danger: false,
        icon: 'trash',
      };
    }
    case 'manualDelete': {
      const n = pending.items.length;
      return {
        title: `Delete ${n} item${plural(n)} permanently?`,
        body: `${namedItems(pending.items)} (${formatBytes(total(pending.items))}) will be erased immediately, without going to the Trash.${everyCopy(pending, true)} This cannot be undone and there is nothing to put back. Use "Move to Trash" instead if you might want these later.`,
        confirmLabel: 'Delete Permanently',
        danger: true,
        icon: 'trash',
      };
    }
    case 'manualTrash': {
      const n = pending.items.length;
      return {
        title: `${n} item${plural(n)} to Trash?`,
        body: `${namedItems(pending.items)} (${formatBytes(total(pending.items))}) will move to the Trash.${everyCopy(pending, false)} ${backFrom(putBack)} Nothing is permanently deleted.`,
        confirmLabel: 'Move to Trash',
        danger: false,
        icon: 'trash',
      };
    }
    default:
      return null;
  }
}

// What each kind's callback hands over, kept as the pending record's data.
// `extra` names the files of which every copy goes.
const REQUESTS = {
  deleteTrashItems: (items) => ({ items }),
  uninstall: (apps) => ({ apps }),
  uninstallDetailed: (app, paths, total) => ({ app, paths, total }),
  screenshots: (items, extra) => ({ ...extra, items }),
  manualTrash: (items, extra) => ({ ...extra, items }),
  manualDelete: (items, extra) => ({ ...extra, items }),
};

// The pending record a screen's callback asks for, from the callback's arguments.
export const confirmationRequest = (kind, ...args) => ({ ...REQUESTS[kind](...args), kind });

// What confirming each kind does, through the store.
export function runConfirmed(store, pending) {
  switch (pending.kind) {
    case 'emptyTrash':
      return store.startClean(pending.ids, true);
    case 'deleteTrashItems':
      return store.startDeleteTrashItems(pending.items);
    case 'uninstallDetailed':
      return store.startUninstallItems(pending.paths);
    case 'uninstall':
      return store.startUninstall(pending.apps.map((a) => a.path));
    case 'screenshots':
    case 'manualTrash':
      return store.startManualTrash(pending.items);
    case 'manualDelete':
      return store.startManualDelete(pending.items);
    default:
      return undefined;
  }
}
