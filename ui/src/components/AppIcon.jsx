// An app's icon from its bundle, asked once per page: the answer (a data URL,
// or "" for an app without one) is kept for every later AppIcon of that
// bundle, whichever screen asks first. Until an icon is known the box shows
// the fallback, or an empty track-coloured square without one.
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
        // Nothing is kept: the next AppIcon of this bundle asks again.
        asking.delete(bundle);
        throw reason;
      },
    );
    asking.set(bundle, call);
  }
  return call;
}

const cached = (bundle) => (bundle && appIconCache.has(bundle) ? appIconCache.get(bundle) : '');

export default function AppIcon({ bundle, size, radius = 6, fallback }) {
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
  const icon = shown.bundle === bundle ? shown.icon : cached(bundle);
  if (icon) {
    return (
      <img
        src={icon}
        alt=""
        width={size}
        height={size}
        draggable={false}
        data-testid="app-icon"
        style={{ width: size, height: size, borderRadius: radius, flexShrink: 0, display: 'block' }}
      />
    );
  }
  const empty = fallback === undefined || fallback === null;
  return (
    <div
      aria-hidden="true"
      data-testid="app-icon-fallback"
      style={{
        width: size,
        height: size,
        borderRadius: radius,
        flexShrink: 0,
        overflow: 'hidden',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: empty ? 'var(--track)' : undefined,
      }}
    >
      {empty ? null : fallback}
    </div>
  );
}
