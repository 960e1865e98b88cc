// An app's icon from its bundle, asked once per page: the answer (a data URL,
// or "" for an app without one) is kept for every later asker of that bundle,
// whichever screen asks first.
import { useEffect, useState } from 'react';
import { api, ignore } from '../api.js';
import { askOnce } from './askOnce.js';

const icons = askOnce((bundle) => api.appIcon(bundle));
// Bundle path -> icon text.
export const appIconCache = icons.known;

const cached = (bundle) => (bundle && appIconCache.has(bundle) ? appIconCache.get(bundle) : '');

// The icon of `bundle` as known now: "" until it has come (or without one).
export function useAppIcon(bundle) {
  const [shown, setShown] = useState(() => ({ bundle, icon: cached(bundle) }));

  useEffect(() => {
    if (!bundle) return undefined;
    if (appIconCache.has(bundle)) {
      setShown({ bundle, icon: appIconCache.get(bundle) });
      return undefined;
    }
    let live = true;
    icons.answer(bundle).then(
      (icon) => {
        if (live) setShown({ bundle, icon });
      },
      ignore,
    );
    return () => {
      live = false;
    };
  }, [bundle]);

  // An icon learnt for the bundle before is never drawn for another.
  return shown.bundle === bundle ? shown.icon : cached(bundle);
}
