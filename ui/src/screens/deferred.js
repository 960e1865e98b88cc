// A screen whose code the page loads after its first frame rather than before it: the script
// the window parses at start holds only what the first view draws. Once loaded it draws in the
// same render; opened before that (a press within the first moments), its pane stays empty
// until the code arrives.
import { createElement, useEffect, useState } from 'react';

export function deferred(load) {
  let loaded = null;
  let loading = null;
  const preload = () => {
    loading ??= load().then((module) => {
      loaded = module.default;
      return loaded;
    });
    return loading;
  };
  function DeferredScreen(props) {
    const [Screen, setScreen] = useState(() => loaded);
    useEffect(() => {
      if (!Screen) preload().then((arrived) => setScreen(() => arrived));
    }, [Screen]);
    return Screen ? createElement(Screen, props) : null;
  }
  DeferredScreen.preload = preload;
  return DeferredScreen;
}
