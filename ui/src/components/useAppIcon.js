// An app's icon from its bundle, asked once per page: the answer (a data URL,
// or "" for an app without one) is kept for every later asker of that bundle,
// whichever screen asks first.
import { useEffect, useState } from 'react';
import { api } from '../api.js';

// Bundle path -> icon text. Never emptied while the page lives.
export const appIconCache = new Map();

// Bundle path -> the call on its way, so icons mounted together share it.
const asking = new Map();

function askIcon(bundle) {
  let call = asking.get(bundle);
  if (!call) {
    call = api.appIcon(bundle).then(
      (value) => {
        asking.delete(bundle);
        appIconCache.set(bundle, value);
        return value;
      },
      (reason) => {
        // Nothing is kept: the next asker of this bundle asks again.
        asking.delete(bundle);
        throw reason;
      },
    );
    asking.set(bundle, call);
  }
  return call;
}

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
    askIcon(bundle).then(
      (icon) => {
        if (live) setShown({ bundle, icon });
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [bundle]);

  // An icon learnt for the bundle before is never drawn for another.
  return shown.bundle === bundle ? shown.icon : cached(bundle);
}
