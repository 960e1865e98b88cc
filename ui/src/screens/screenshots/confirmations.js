// What the Screenshots screen asks before moving screenshots to the Trash (deleting them
// outright asks as every hand-picked removal does, handPicked.js).
import { formatBytes } from '../../format.js';
import { backFrom, namedItems, plural, totalSize } from '../../removals.js';

export function trashScreenshots(items) {
  return {
    text: ({ putBack }) => {
      const n = items.length;
      return {
        title: `${n} screenshot${plural(n)} to Trash?`,
        body: `${namedItems(items)} (${formatBytes(totalSize(items))}) will move to the Trash. ${backFrom(putBack)} Nothing is permanently deleted, and the space comes back once you empty the Trash.`,
        confirmLabel: 'Move to Trash',
        danger: false,
        icon: 'trash',
      };
    },
    run: (store) => store.startManualTrash(items),
  };
}
