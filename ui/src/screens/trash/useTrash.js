// The Trash screen's data: the store's listing (asked afresh as the screen
// opens; the store lists it again whenever a clean or uninstall ends), the
// history that tells Quvel's moves apart, the selection, and the
// automatic-emptying delay from the store's settings, and whether a listing
// under way has taken more than a moment.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';
import { useMounted } from '../../components/useMounted.js';
import { useStoredSettings } from '../../store/useStore.js';
import { movedNames } from './model.js';

// The selection, by path; only paths still listed count, so an item that left
// the Trash leaves the selection with it.
function useSelection(items) {
  const [chosen, setChosen] = useState(() => new Set());
  const listed = new Set(items.map((i) => i.path));
  return {
    has: (path) => chosen.has(path) && listed.has(path),
    set: (paths) => setChosen(new Set(paths)),
    toggle: (path) =>
      setChosen((prev) => {
        const next = new Set([...prev].filter((p) => listed.has(p)));
        if (prev.has(path) && listed.has(path)) next.delete(path);
        else next.add(path);
        return next;
      }),
  };
}

// A delay that could not be stored is not shown as chosen: the store shows what is stored,
// and the screen says why.
function useDelay(store) {
  const { settings } = useStoredSettings(store);
  const [refusal, setRefusal] = useState(null);
  const alive = useMounted();
  const choose = (days) => {
    if (!settings) return;
    setRefusal(null);
    store.saveSettings({ auto_empty_days: days }).then((sentence) => {
      if (sentence !== null && alive.current) setRefusal(sentence);
    });
  };
  return { settings, refusal, choose };
}

// A listing that answers within a moment shows nothing of itself.
const LISTING_MOMENT_MS = 400;

function useSlowListing(asking) {
  const [slow, setSlow] = useState(false);
  useEffect(() => {
    setSlow(false);
    if (!asking) return undefined;
    const timer = setTimeout(() => setSlow(true), LISTING_MOMENT_MS);
    return () => clearTimeout(timer);
  }, [asking]);
  return asking && slow;
}

export function useTrash(store) {
  const { s, refreshTrash } = store;
  const asked = useRef(false);
  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    refreshTrash();
  }, [refreshTrash]);
  const history = useLatestAnswer(() => api.readHistory());
  const items = s.trashListing?.items ?? [];

  return {
    items,
    measured: s.trashListing !== null,
    listing: useSlowListing(s.trashAsking),
    moved: movedNames(history.value ?? []),
    selection: useSelection(items),
    delay: useDelay(store),
    skippedReason: s.sources.get('trash')?.skipped,
  };
}
