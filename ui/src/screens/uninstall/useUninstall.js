// The uninstaller's data: the store's app list, measured as the screen opens
// when there is none yet and again after a clean removed something its
// figures count; the search, the order and the ticks of the apps shown; and,
// for each row, the leftovers its Details list with their ticks.
import { useEffect, useState } from 'react';
import { api } from '../../api.js';
import { useLatestCall } from '../../components/useLatestCall.js';
import { rowLabels } from '../common.js';
import { isLink, isShared, shownApps } from './model.js';

// Ticks by path; a path is ticked only while it is `true`.
function useTicks() {
  const [ticks, setTicks] = useState(() => new Map());
  const toggle = (path) =>
    setTicks((prev) => {
      const next = new Map(prev);
      next.set(path, prev.get(path) !== true);
      return next;
    });
  return { ticks, setTicks, isTicked: (path) => ticks.get(path) === true, toggle };
}

export function useUninstall(store) {
  const { s } = store;
  const { apps } = s;
  const [search, setSearch] = useState('');
  const [sort, setSort] = useState('date');
  const { setTicks, isTicked, toggle } = useTicks();

  useEffect(() => {
    if (store.s.apps.length === 0 && !store.s.appsLoading) store.startAppScan();
    // Only as the screen opens: a scan that found nothing is not repeated.
  }, []);

  // A clean removed something the figures count (a leftover, an app): measured again.
  useEffect(() => {
    if (s.appsStale && !s.appsLoading) store.startAppScan();
  }, [s.appsStale, s.appsLoading, store]);

  const shown = shownApps(apps, search, sort);
  // A link moves nothing: it is never ticked, counted or handed to the confirmation.
  const links = new Set(apps.filter(isLink).map((a) => a.path));
  const tickedPath = (path) => isTicked(path) && !links.has(path);
  const movable = shown.filter((a) => !links.has(a.path));
  const allTicked = movable.length > 0 && movable.every((a) => isTicked(a.path));
  return {
    apps,
    loading: s.appsLoading,
    search,
    setSearch,
    sort,
    setSort,
    shown,
    labelOf: rowLabels(shown),
    ticked: apps.filter((a) => tickedPath(a.path)),
    isTicked: tickedPath,
    toggle: (path) => (links.has(path) ? undefined : toggle(path)),
    allTicked,
    selectShown: () => setTicks(allTicked ? new Map() : new Map(movable.map((a) => [a.path, true]))),
    refresh: () => {
      setTicks(new Map());
      store.startAppScan();
    },
  };
}

// One row's Details: whether they are open, the leftovers once they arrived (asked the first
// time they open; with no answer they keep waiting and Uninstall takes the whole app), and
// their ticks, for as long as the row is drawn. What another copy still uses is never
// ticked; a link asks for nothing, as nothing of it moves.
export function useLeftovers(app) {
  const [open, setOpen] = useState(false);
  const [leftovers, setLeftovers] = useState(null);
  const { ticks, setTicks, toggle } = useTicks();
  const asking = useLatestCall();

  const toggleOpen = () => {
    setOpen((o) => !o);
    if (isLink(app) || leftovers !== null || asking.busy()) return;
    asking.call(
      () => api.appLeftovers(app.path),
      (list) => {
        setLeftovers(list);
        setTicks(new Map(list.filter((l) => !isShared(l)).map((l) => [l.path, true])));
      },
    );
  };

  const chosen = leftovers === null ? [] : leftovers.filter((l) => !isShared(l) && ticks.get(l.path) === true);
  const shared = new Set((leftovers ?? []).filter(isShared).map((l) => l.path));
  return {
    open,
    leftovers,
    ticks,
    toggleOpen,
    toggle: (path) => (shared.has(path) ? undefined : toggle(path)),
    paths: [app.path, ...chosen.map((l) => l.path)],
    total: app.size + chosen.reduce((sum, l) => sum + l.size, 0),
  };
}
