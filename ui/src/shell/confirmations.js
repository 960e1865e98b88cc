// The confirmations the window shell asks before removals. Each pending
// record names its kind and carries the kind's data.
import { formatBytes } from '../format.js';

const plural = (n) => (n === 1 ? '' : 's');
const total = (items) => items.reduce((sum, i) => sum + (Number(i.size) || 0), 0);

// trashTotal: the size of the selected Trash items, for "emptyTrash".
export function confirmationText(pending, trashTotal = 0) {
  switch (pending.kind) {
    case 'emptyTrash':
      return {
        title: 'Empty Trash too?',
        body: `This clean includes the Trash: ${formatBytes(trashTotal)} will be deleted permanently and cannot be undone. Everything else is either freed instantly or moved to the Trash. Set Auto-empty to a delay in Settings if you'd rather the Trash age out on its own.`,
        confirmLabel: 'Empty Trash',
        danger: true,
        icon: 'trash',
      };
    case 'deleteTrashItems': {
      const n = pending.items.length;
      return {
        title: `Delete ${n} item${plural(n)} permanently?`,
        body: `This permanently deletes ${formatBytes(total(pending.items))} from your Trash and cannot be undone.`,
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
        body: `${app.name} and ${k} checked leftover${paths.length === 2 ? '' : 's'} (${formatBytes(pending.total)} total) will move to the Trash, so you can put them back from Finder. macOS may ask for your password, which is normal.`,
        confirmLabel: 'Uninstall',
        danger: false,
        icon: 'uninstall',
      };
    }
    case 'uninstall': {
      const { apps } = pending;
      const n = apps.length;
      const size = apps.reduce((sum, a) => sum + (Number(a.size) || 0) + (Number(a.leftover_bytes) || 0), 0);
      return {
        title: `${n} app${plural(n)} to Trash?`,
        body: `${apps.map((a) => a.name).join(', ')} will be moved to Trash with their leftovers (${formatBytes(size)} total). They go to the Trash, so you can put them back from Finder. macOS may ask for your password, which is normal.`,
        confirmLabel: 'Uninstall',
        danger: false,
        icon: 'uninstall',
      };
    }
    case 'screenshots': {
      const n = pending.items.length;
      return {
        title: `${n} screenshot${plural(n)} to Trash?`,
        body: `${formatBytes(total(pending.items))} will move to the Trash. Put anything back with Finder's "Put Back". Nothing is permanently deleted, and the space comes back once you empty the Trash.`,
        confirmLabel: 'Move to Trash',
        danger: false,
        icon: 'trash',
      };
    }
    case 'manualDelete': {
      const n = pending.items.length;
      return {
        title: `Delete ${n} item${plural(n)} permanently?`,
        body: `${formatBytes(total(pending.items))} will be erased immediately, without going to the Trash. This cannot be undone and there is nothing to put back. Use "Move to Trash" instead if you might want these later.`,
        confirmLabel: 'Delete Permanently',
        danger: true,
        icon: 'trash',
      };
    }
    case 'manualTrash': {
      const n = pending.items.length;
      return {
        title: `${n} item${plural(n)} to Trash?`,
        body: `${formatBytes(total(pending.items))} will move to the Trash. Put anything back with Finder's "Put Back". Nothing is permanently deleted.`,
        confirmLabel: 'Move to Trash',
        danger: false,
        icon: 'trash',
      };
    }
    default:
      return null;
  }
}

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
