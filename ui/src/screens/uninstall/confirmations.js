// What the uninstaller asks first: apps with all their leftovers, or one app with the
// leftovers checked in its details. Everything goes to the Trash.
import { formatBytes } from '../../format.js';
import { plural } from '../../removals.js';
import { appsTotal } from './model.js';

const backFromFinder = (putBack, them = 'them') =>
  putBack ? `you can put ${them} back from Finder` : `you can take ${them} back out of it`;

export function uninstall(apps) {
  return {
    text: ({ putBack }) => {
      const n = apps.length;
      const size = appsTotal(apps);
      return {
        title: `${n} app${plural(n)} to Trash?`,
        body: `${apps.map((a) => a.name).join(', ')} will be moved to Trash with ${n === 1 ? 'its' : 'their'} leftovers (${formatBytes(size)} total). ${n === 1 ? 'It goes' : 'They go'} to the Trash, so ${backFromFinder(putBack, n === 1 ? 'it' : 'them')}. macOS may ask for your password, which is normal.`,
        confirmLabel: 'Uninstall',
        danger: false,
        icon: 'uninstall',
      };
    },
    run: (store) => store.startUninstall(apps.map((a) => a.path)),
  };
}

// `paths`: the app's own first, then its checked leftovers; `total`: their bytes.
export function uninstallDetailed(app, paths, total) {
  return {
    text: ({ putBack }) => {
      const k = paths.length - 1;
      return {
        title: `Uninstall ${app.name}?`,
        body: `${app.name} and ${k} checked leftover${plural(k)} (${formatBytes(total)} total) will move to the Trash, so ${backFromFinder(putBack)}. macOS may ask for your password, which is normal.`,
        confirmLabel: 'Uninstall',
        danger: false,
        icon: 'uninstall',
      };
    },
    run: (store) => store.startUninstallItems(paths),
  };
}
