// A screen whose code the page loads after its first frame rather than before it: the script
// the window parses at start holds only what the first view draws. Once loaded it draws in the
// same render; opened before that (a press within the first moments), its pane stays empty
// until the code arrives. Code that fails to arrive is said so in the pane, and asked for
// again the next time the screen is opened.
import { createElement, useEffect, useState } from 'react';
import { screenSubtitle } from '../styles.js';

export const LOAD_FAILED = "This screen couldn't be loaded. Nothing on your Mac was touched; Quvel tries again the next time you open it.";

function LoadFailed() {
  return createElement('p', { role: 'alert', style: { ...screenSubtitle, padding: 44, maxWidth: 560 } }, LOAD_FAILED);
}

export function deferred(load) {
  let loaded = null;
  let loading = null;
  const preload = () => {
    loading ??= load().then(
      (module) => {
        loaded = module.default;
        return loaded;
      },
      (error) => {
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  function DeferredScreen(props) {
    const [shown, setShown] = useState(() => (loaded ? { Screen: loaded } : null));
    useEffect(() => {
      if (shown) return undefined;
      let open = true;
      preload().then(
        (Screen) => open && setShown({ Screen }),
        () => open && setShown({ failed: true }),
      );
      return () => {
        open = false;
      };
    }, [shown]);
    if (shown?.Screen) return createElement(shown.Screen, props);
    return shown?.failed ? createElement(LoadFailed) : null;
  }
  DeferredScreen.preload = preload;
  return DeferredScreen;
}
