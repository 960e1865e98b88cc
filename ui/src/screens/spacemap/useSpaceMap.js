// The space map's data, by what each part holds: the listing of the folder on
// screen with the sizes measured while the user looks (only the latest
// listing call counts; every clean's end reads the folder again), the walk
// (the place, the way there and back), the ticks, and the entry picked out
// in the bar.
import { useEffect, useRef, useState } from 'react';
import { api, failureText, subscribeAll } from '../../api.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';
import { useLatestCall } from '../../components/useLatestCall.js';
import { commandKey } from '../../platform.js';
import { removedSince } from '../../store/selection.js';
import { useStoredSettings } from '../../store/useStore.js';
import { toggledIn } from '../common.js';
import {
  FILE_ROWS,
  FLASH_MS,
  TOP_ENTRIES,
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
  placesOf,
  sameFolder,
  spaceCrumbs,
} from './model.js';

const CAPPED = Object.freeze({ folder: null, dirs: false, files: false });

// The listing on screen and the sizes measured for it. `load(path, onListed)` asks for a
// folder; sizes that arrive while a listing is on its way are kept for it. `listedAt` is
// the count of clean ends when the listing on screen was asked for.
function useListing(cleanEnds) {
  const [sizes, setSizes] = useState(emptySizes);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const listedAt = useRef(cleanEnds);
  const endsNow = useRef(cleanEnds);
  endsNow.current = cleanEnds;
  const listing = useLatestCall();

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

  const load = (path, onListed) => {
    const at = endsNow.current;
    setLoading(true);
    setError('');
    listing.call(
      () => api.listSpace(path),
      (answer) => {
        listedAt.current = at;
        onListed();
        setSizes((prev) => applyListing(prev, answer));
        setLoading(false);
      },
      (reason) => {
        setSizes(listingFailed);
        setError(failureText(reason ?? ''));
        setLoading(false);
      },
    );
  };
  return { listing: sizes.listing, loading, error, listedAt: listedAt.current, load };
}

// Where the user is: the place (a root), the folder on screen and the way there and back,
// with ⌘[ and ⌘]. The walk starts in the home folder as soon as it is known, or where the
// user was (`kept`: {folder, root, history}) when a clean started here has ended; `onView`
// hears where that is. Lists shown past their caps stay so for the folder on screen only.
function useWalk(home, listing, onPlace, kept, onView) {
  const start = typeof kept?.folder === 'string' && kept.folder ? kept : null;
  const [folder, setFolder] = useState(start ? start.folder : home);
  const [history, setHistory] = useState(() => start?.history ?? (home ? newHistory(home) : emptyHistory()));
  const [root, setRoot] = useState(start?.root ?? home);
  const [showAll, setShowAll] = useState(CAPPED);
  const heard = useRef(onView);
  heard.current = onView;
  useEffect(() => heard.current?.({ folder, root, history }), [folder, root, history]);

  const open = (path, record = true) =>
    listing.load(path, () => {
      // Another folder starts with its lists capped again.
      setShowAll((prev) => (prev.folder === path ? prev : CAPPED));
      setFolder(path);
      if (record) setHistory((prev) => historyPush(prev, path));
    });

  const startedIn = useRef(null);
  useEffect(() => {
    if (!home || startedIn.current === home) return;
    startedIn.current = home;
    if (history.entries.length === 0) {
      setHistory(newHistory(home));
      setRoot((prev) => prev || home);
    }
    open(start ? start.folder : home);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [home]);

  const step = (can, move) => {
    if (!can(history)) return;
    const h = move(history);
    setHistory(h);
    open(historyCurrent(h), false);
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

  const expanded = showAll.folder === folder ? showAll : CAPPED;
  return {
    folder,
    history,
    root,
    expanded,
    showAllOf: (list) => setShowAll({ ...expanded, folder, [list]: true }),
    open,
    goBack,
    goForward,
    choosePlace: (path) => {
      setRoot(path);
      setHistory(newHistory(path));
      onPlace();
      open(path);
    },
  };
}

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

// `place`: where the user was when a clean started here ended, or null; `onPlace` hears
// the folder shown, the place chosen and the way there.
export function useSpaceMap(store, home, place = null, onPlace = undefined) {
  const { cleanEnds } = store.s;
  const [ticks, setTicks] = useState(() => new Set());
  const { flashed, flash } = useFlash();
  const roots = placesOf(useLatestAnswer(() => api.spaceRoots()).value);
  const whitelist = useStoredSettings(store).settings?.whitelist ?? [];
  const listing = useListing(cleanEnds);
  const walk = useWalk(home, listing, () => setTicks(new Set()), place, onPlace);
  const { folder, expanded, showAllOf } = walk;

  // After any clean, wherever it was started, the folder is read again.
  const seenEnds = useRef(cleanEnds);
  useEffect(() => {
    if (seenEnds.current === cleanEnds) return;
    seenEnds.current = cleanEnds;
    setTicks(new Set());
    if (folder) walk.open(folder, false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cleanEnds]);

  // Until the folder is read again after a clean, what it removed is not shown.
  const removed = removedSince(store.s, listing.listedAt);
  const entries = (listing.listing?.entries ?? []).filter((e) => !removed.has(e.path));
  const folders = entries.filter((e) => e.is_dir);
  const files = entries.filter((e) => !e.is_dir);
  const total = entries.reduce((sum, e) => sum + e.size, 0);
  const isTicked = (e) => ticks.has(e.path) && !e.locked;
  const ticked = entries.filter(isTicked);
  const top = [...entries].sort((a, b) => b.size - a.size).slice(0, TOP_ENTRIES);
  const rootName = roots.find((r) => r.path === walk.root)?.name ?? 'Home';

  return {
    roots,
    root: walk.root,
    whitelist,
    history: walk.history,
    crumbs: spaceCrumbs(walk.root, rootName, folder),
    atHome: sameFolder(folder, home),
    loading: listing.loading,
    error: listing.error,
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
    open: (path) => walk.open(path),
    goBack: walk.goBack,
    goForward: walk.goForward,
    choosePlace: walk.choosePlace,
    // A file picked in the bar is found below even when it lies past the list's cap.
    pick: (e) => {
      if (e.is_dir) return walk.open(e.path);
      if (!expanded.files && files.findIndex((f) => f.path === e.path) >= FILE_ROWS) showAllOf('files');
      return flash(e.path);
    },
  };
}
