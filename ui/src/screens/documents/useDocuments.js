// The Documents screen's data: the tab shown, the duplicate report from the
// store (a search is started when there is none yet), the Downloads and
// Unsupported Apps listings, and the ticks with what "Select all" takes.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api.js';
import { useLatestCall } from '../../components/useLatestCall.js';
import { removedSince } from '../../store/selection.js';
import { toggledIn } from '../common.js';
import { DOCUMENT_TABS, everyCopyTicked, record, tabRows, withKeptCopies } from './model.js';

const askDownloads = () => api.scanDownloadsAll();
const askApps = () => api.scanUnsupportedApps();

// A listing asked once per showing, when its tab is first opened: its rows
// (null while it has not arrived) and the sentence of a listing that failed,
// which is shown instead of any rows. A call that fails may be asked again when
// the tab is opened again. What any clean removed after it was asked for
// leaves it.
function useListing(wanted, ask, s) {
  const [listing, setListing] = useState(null);
  const [failure, setFailure] = useState({ wanted: false, text: '' });
  const asking = useLatestCall();
  const ends = useRef(s.cleanEnds);
  ends.current = s.cleanEnds;
  useEffect(() => {
    if (!wanted || listing !== null || asking.busy()) return;
    const at = ends.current;
    asking.call(
      ask,
      (answer) => setListing({ rows: answer, at }),
      (reason) => setFailure({ wanted: true, text: String(reason ?? '') }),
    );
  }, [wanted, listing, ask, asking]);
  // Leaving the tab lets the next visit ask again.
  useEffect(() => {
    if (!wanted) setFailure((prev) => (prev.wanted ? { wanted: false, text: '' } : prev));
  }, [wanted]);
  const error = wanted && failure.wanted ? failure.text : '';
  if (listing === null) return { rows: null, error };
  const removed = removedSince(s, listing.at);
  return { rows: removed.size === 0 ? listing.rows : listing.rows.filter((r) => !removed.has(r.path)), error };
}

// No report yet: ask for one. Strict mode's second run asks nothing new.
function useDuplicateSearch(dupes) {
  const searched = useRef(false);
  useEffect(() => {
    if (dupes !== null || searched.current) return;
    searched.current = true;
    api.startDuplicatesScan().catch(() => {
      searched.current = false;
    });
  }, [dupes]);
}

// The ticks, by path. "Select all" of the duplicates takes every copy but the one each
// group keeps; a kept copy goes only when the user ticks it.
function useTicks(tab, shown) {
  const [ticks, setTicks] = useState(() => new Set());
  const selectable = tab === 'dupes' ? shown.filter((r) => !r.kept) : shown;
  const allTicked = selectable.length > 0 && selectable.every((r) => ticks.has(r.path));
  return {
    ticks,
    ticked: shown.filter((r) => ticks.has(r.path)),
    allTicked,
    toggle: (path) => setTicks((prev) => toggledIn(prev, path)),
    selectAll: () =>
      setTicks((prev) => {
        const next = new Set(prev);
        if (allTicked) for (const r of shown) next.delete(r.path);
        else for (const r of selectable) next.add(r.path);
        return next;
      }),
  };
}

const TABS = new Set(DOCUMENT_TABS.map((t) => t.value));

// `place`: where the user was when a clean started here ended (its tab), or null; `onPlace`
// hears the tab shown.
export function useDocuments(store, place = null, onPlace = undefined) {
  const { s } = store;
  const [tab, setTab] = useState(() => (TABS.has(place?.tab) ? place.tab : 'large'));
  const noted = useRef(onPlace);
  noted.current = onPlace;
  useEffect(() => noted.current?.({ tab }), [tab]);
  const { dupes } = s;
  const downloads = useListing(tab === 'downloads', askDownloads, s);
  const apps = useListing(tab === 'apps', askApps, s);
  useDuplicateSearch(dupes);
  const listingError = tab === 'downloads' ? downloads.error : tab === 'apps' ? apps.error : '';
  const rows = listingError ? [] : tabRows(tab, dupes, downloads.rows, apps.rows);
  const shown = rows ?? [];
  const ticks = useTicks(tab, shown);
  return {
    tab,
    setTab,
    rows,
    shown,
    listingError,
    ...ticks,
    // Ticks of other tabs are not sent, so only this tab's groups count.
    everyCopyOf: tab === 'dupes' ? everyCopyTicked(dupes, ticks.ticks) : [],
    // What a removal is handed, the ticked rows in list order.
    picked: tab === 'dupes' ? withKeptCopies(dupes, ticks.ticks, ticks.ticked.map(record)) : ticks.ticked.map(record),
  };
}
