// What the storage screens (Documents, Screenshots, the space map) ask before removing files
// the user picked by hand: to the Trash, or deleted outright. Each names the files (the first
// few, then how many more) and, with `everyCopyOf`, the files of which no copy stays.
import { formatBytes } from './format.js';
import { backFrom, namedItems, plural, totalSize } from './removals.js';

// The files of which every copy goes: named when there is one.
function everyCopy(names, deleting) {
  if (names.length === 0) return '';
  const what = names.length === 1 ? names[0] : `${names.length} files`;
  return deleting
    ? ` This deletes every copy of ${what}: no copy of ${names.length === 1 ? 'it' : 'them'} stays on this Mac.`
    : ` Every copy of ${what} goes, so no copy stays outside the Trash.`;
}

const copiesOf = (extra) => (Array.isArray(extra?.everyCopyOf) ? extra.everyCopyOf : []);

export function manualTrash(items, extra) {
  return {
    text: ({ putBack }) => {
      const n = items.length;
      return {
        title: `${n} item${plural(n)} to Trash?`,
        body: `${namedItems(items)} (${formatBytes(totalSize(items))}) will move to the Trash.${everyCopy(copiesOf(extra), false)} ${backFrom(putBack)} Nothing is permanently deleted.`,
        confirmLabel: 'Move to Trash',
        danger: false,
        icon: 'trash',
      };
    },
    run: (store) => store.startManualTrash(items),
  };
}

export function manualDelete(items, extra) {
  return {
    text: () => {
      const n = items.length;
      return {
        title: `Delete ${n} item${plural(n)} permanently?`,
        body: `${namedItems(items)} (${formatBytes(totalSize(items))}) will be erased immediately, without going to the Trash.${everyCopy(copiesOf(extra), true)} This cannot be undone and there is nothing to put back. Use "Move to Trash" instead if you might want these later.`,
        confirmLabel: 'Delete Permanently',
        danger: true,
        icon: 'trash',
      };
    },
    run: (store) => store.startManualDelete(items),
  };
}
