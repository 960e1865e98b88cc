// The space map's data: the folder on screen and the way there, its listing
// with the sizes measured while the user looks, the ticks and the entry
// picked out in the bar. Only the latest listing call counts; every clean's
// end reads the folder again.
import { useEffect, useRef, useState } from 'react';
import { api, failureText, subscribeAll } from '../api.js';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { useLatestCall } from '../components/useLatestCall.js';
import { commandKey } from '../platform.js';
import { removedSince } from '../store/selection.js';
import { useStoredSettings } from '../store/useStore.js';
import { toggledIn } from './common.js';
import {
  applyListing,
  applySize,
  canGoBack,
  canGoForward,
  cssEscape,
  emptyHistory,
  emptySizes,
  historyBack,
  historyCurrent,
  historyForward,
  historyPush,
  listingFailed,
  newHistory,
  spaceCrumbs,
} from './spacemap.js';

export const FILE_ROWS = 25;
export const TOP_ENTRIES = 8;
export const FLASH_MS = 1600;

const CAPPED = Object.freeze({ folder: null, dirs: false, files: false });

// The places: only those with a path to start from.
const placesOf = (answer = []) => answer.filter((r) => typeof r?.path === 'string' && r.path !== '' && typeof r.name === 'string');

// The amber flash of an entry picked in the bar, scrolled into sight; its
// timers and frames end with the screen.
function useFlash() {
  const [flashed, setFlashed] = useState(null);
  const flashes = useRef({ count: 0, timers: new Set(), frames: new Set() });
  useEffect(() => {
    const f = flashes.current;
    return () => {
      for (const t of f.timers) clearTimeout(t);
      for (const r of f.frames) cancelAnimationFrame(r);
      f.timers.clear();
      f.frames.clear();
    };
  }, []);
  const flash = (path) => {
    const f = flashes.current;
    const n = ++f.count;
    setFlashed(path);
    const frame = requestAnimationFrame(() => {
      f.frames.delete(frame);
      document.querySelector(`[data-path="${cssEscape(path)}"]`)?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    });
    f.frames.add(frame);
    const timer = setTimeout(() => {
      f.timers.delete(timer);
      if (f.count === n) setFlashed(null);
    }, FLASH_MS);
    f.timers.add(timer);
  };
  return { flashed, flash };
}

export function useSpaceMap(store, home) {
  const cleanEnds = store?.s?.cleanEnds ?? 0;
  const [folder, setFolder] = useState(home);
  const [history, setHistory] = useState(() => (home ? newHistory(home) : emptyHistory()));
  const [root, setRoot] = useState(home);
  const [sizes, setSizes] = useState(emptySizes);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [ticks, setTicks] = useState(() => new Set());
  const { flashed, flash } = useFlash();
  const roots = placesOf(useLatestAnswer(() => api.spaceRoots()).value);
  const whitelist = useStoredSettings(store).settings?.whitelist;
  // Lists shown past their caps, for the folder on screen only.
  const [showAll, setShowAll] = useState(CAPPED);
  // The count of clean ends when the listing on screen was asked for.
  const listedAt = useRef(cleanEnds);
  const endsNow = useRef(cleanEnds);
  endsNow.current = cleanEnds;
  const listing = useLatestCall();

  const loadFolder = (path, record = true) => {
    const at = endsNow.current;
    setLoading(true);
    setError('');
    listing.call(
      () => api.listSpace(path),
      (answer) => {
        listedAt.current = at;
        // Another folder starts with its lists capped again.
        setShowAll((prev) => (prev.folder === path ? prev : CAPPED));
        setSizes((prev) => applyListing(prev, answer));
        setFolder(path);
        if (record) setHistory((prev) => historyPush(prev, path));
        setLoading(false);
      },
      (reason) => {
        setSizes(listingFailed);
        setError(failureText(reason ?? ''));
        setLoading(false);
      },
    );
  };

  // Sizes that arrive while a listing is on its way are kept for it.
  useEffect(
    () =>
      subscribeAll([
        api.onSpaceSize((update) => {
          const waiting = listing.busy();
          setSizes((prev) => applySize(prev, update, waiting));
        }),
      ]),
    [listing],
  );

  // The walk starts in the home folder as soon as it is known.
  const startedIn = useRef(null);
  useEffect(() => {
    if (!home || startedIn.current === home) return;
    startedIn.current = home;
    if (history.entries.length === 0) {
      setHistory(newHistory(home));
      setRoot((prev) => prev || home);
    }
    loadFolder(home);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [home]);

  // After any clean, wherever it was started, the folder is read again.
  const seenEnds = useRef(cleanEnds);
  useEffect(() => {
    if (seenEnds.current === cleanEnds) return;
    seenEnds.current = cleanEnds;
    setTicks(new Set());
    if (folder) loadFolder(folder, false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cleanEnds]);

  const step = (can, move) => {
    if (!can(history)) return;
    const h = move(history);
    setHistory(h);
    loadFolder(historyCurrent(h), false);
  };
  const goBack = () => step(canGoBack, historyBack);
  const goForward = () => step(canGoForward, historyForward);

  const keys = useRef(null);
  keys.current = { goBack, goForward };
  useEffect(() => {
    const onKey = (e) => {
      if (!commandKey(e) || (e.key !== '[' && e.key !== ']')) return;
      e.preventDefault();
      if (e.key === '[') keys.current.goBack();
      else keys.current.goForward();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const choosePlace = (path) => {
    setRoot(path);
    setHistory(newHistory(path));
    setTicks(new Set());
    loadFolder(path);
  };

  // Until the folder is read again after a clean, what it removed is not shown.
  const removed = removedSince(store?.s ?? {}, listedAt.current);
  const entries = (sizes.listing?.entries ?? []).filter((e) => !removed.has(e.path));
  const expanded = showAll.folder === folder ? showAll : CAPPED;
  const showAllOf = (list) => setShowAll({ ...expanded, folder, [list]: true });
  const folders = entries.filter((e) => e.is_dir);
  const files = entries.filter((e) => !e.is_dir);
  const total = entries.reduce((sum, e) => sum + e.size, 0);
  const isTicked = (e) => ticks.has(e.path) && !e.locked;
  const ticked = entries.filter(isTicked);
  const top = [...entries].sort((a, b) => b.size - a.size).slice(0, TOP_ENTRIES);
  const rootName = roots.find((r) => r.path === root)?.name ?? 'Home';

  return {
    roots,
    root,
    whitelist: Array.isArray(whitelist) ? whitelist : [],
    history,
    crumbs: spaceCrumbs(root, rootName, folder),
    loading,
    error,
    folders,
    files,
    total,
    measuring: entries.some((e) => e.sizing),
    top,
    rest: Math.max(0, total - top.reduce((sum, e) => sum + e.size, 0)),
    expanded,
    showAllOf,
    isTicked,
    ticked,
    tickedBytes: ticked.reduce((sum, e) => sum + e.size, 0),
    toggle: (path) => setTicks((prev) => toggledIn(prev, path)),
    flashed,
    open: (path) => loadFolder(path),
    goBack,
    goForward,
    choosePlace,
    // A file picked in the bar is found below even when it lies past the list's cap.
    pick: (e) => {
      if (e.is_dir) return loadFolder(e.path);
      if (!expanded.files && files.findIndex((f) => f.path === e.path) >= FILE_ROWS) showAllOf('files');
      return flash(e.path);
    },
  };
}
