// What the Trash's removals ask first: items of the Trash deleted from its screen, and a
// clean that takes the Trash along (the review's or the overview's).
import { formatBytes } from '../../format.js';
import { namedItems, plural, totalSize } from '../../removals.js';

// The Trash screen's deletion of `items`.
export function deleteTrashItems(items) {
  return {
    text: () => {
      const n = items.length;
      return {
        title: `Delete ${n} item${plural(n)} permanently?`,
        body: `This permanently deletes ${namedItems(items)} (${formatBytes(totalSize(items))}) from your Trash and cannot be undone.`,
        confirmLabel: 'Delete Permanently',
        danger: true,
        icon: 'trash',
      };
    },
    run: (store) => store.startDeleteTrashItems(items),
  };
}

// A clean of the categories `ids` that takes the Trash's selected items. Only those go: it
// empties the Trash only when that is all of them.
export function emptyTrash(ids) {
  return {
    text: ({ trashSelected, trashListed }) => {
      const n = trashSelected.length;
      const size = formatBytes(totalSize(trashSelected));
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
    },
    run: (store) => store.startClean(ids, true),
  };
}
