// The screenshots screen's data: the listing (asked when shown, after every
// clean and on every return to the window; only the latest answer counts),
// the thumbnails through the page's one queue, the ticks, and the preview's
// place in the list with its keys.
import { useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { useLatestCall } from '../components/useLatestCall.js';
import { useMounted } from '../components/useMounted.js';
import { removedSince } from '../store/selection.js';
import { shownPath } from '../wirePath.js';
import { toggledIn } from './common.js';
import { GRID_THUMB_SIZE, PREVIEW_THUMB_SIZE, clearThumbQueue, requestThumb } from './thumbQueue.js';

// "off", "on" or "some": how many of `shots` are ticked.
export function tickState(shots, ticks) {
  const n = shots.filter((s) => ticks.has(s.path)).length;
  if (n === 0) return 'off';
  return n === shots.length ? 'on' : 'some';
}

const shotsOf = (answer) => answer.filter((s) => typeof s?.path === 'string');

const folderOf = (answer) => (typeof answer?.path === 'string' ? { path: answer.path, exists: answer.exists === true } : null);

// The grid's thumbnails, each asked once while the screen is shown.
function useGridThumbs(shots, mounted) {
  const [grid, setGrid] = useState(() => new Map());
  const requested = useRef(new Set());
  useEffect(() => {
    if (!shots) return;
    for (const shot of shots) {
      const { path } = shot;
      if (requested.current.has(path)) continue;
      requested.current.add(path);
      requestThumb(path, GRID_THUMB_SIZE, (p) => requested.current.delete(p)).then((thumb) => {
        if (thumb && mounted.current) setGrid((prev) => new Map(prev).set(path, thumb));
      });
    }
  }, [shots, mounted]);
  return grid;
}

// The larger image of the previewed screenshot.
function usePreviewThumb(previewPath, mounted) {
  const [previews, setPreviews] = useState(() => new Map());
  const previewAsked = useRef(new Set());
  useEffect(() => {
    if (previewPath === null || previews.has(previewPath) || previewAsked.current.has(previewPath)) return;
    previewAsked.current.add(previewPath);
    requestThumb(previewPath, PREVIEW_THUMB_SIZE, (p) => previewAsked.current.delete(p)).then((thumb) => {
      previewAsked.current.delete(previewPath);
      if (thumb && mounted.current) setPreviews((prev) => new Map(prev).set(previewPath, thumb));
    });
  }, [previewPath, previews, mounted]);
  return previews;
}

export function useScreenshots(store) {
  // Every clean's end counts, whichever window started it.
  const cleanEnds = store?.s?.cleanEnds ?? 0;
  const [shots, setShots] = useState(null);
  const [loading, setLoading] = useState(false);
  const [reload, setReload] = useState(0);
  const [ticks, setTicks] = useState(() => new Set());
  const [position, setPosition] = useState(null);
  const folder = folderOf(useLatestAnswer(() => api.screenshotFolder()).value);

  const mounted = useMounted();
  const foundBefore = useRef(false);
  const listing = useRef({ key: null, at: cleanEnds });
  const asking = useLatestCall();
  const count = useRef(0);

  useEffect(() => {
    const onFocus = () => setReload((r) => r + 1);
    window.addEventListener('focus', onFocus);
    return () => {
      window.removeEventListener('focus', onFocus);
      clearThumbQueue();
    };
  }, []);

  useEffect(() => {
    const key = `${cleanEnds}:${reload}`;
    if (listing.current.key === key) return;
    if (listing.current.key !== null) clearThumbQueue();
    listing.current.key = key;
    const at = cleanEnds;
    setLoading(true);
    asking.call(
      () => api.listScreenshots().then(shotsOf, () => []),
      (answer) => {
        if (answer.length > 0) foundBefore.current = true;
        const listed = new Set(answer.map((s) => s.path));
        listing.current.at = at;
        setLoading(false);
        setShots(answer);
        setTicks((prev) => new Set([...prev].filter((p) => listed.has(p))));
        setPosition(null);
      },
    );
  }, [cleanEnds, reload, asking]);

  const grid = useGridThumbs(shots, mounted);

  // Until the listing after a clean answers, what that clean removed is not shown.
  const removed = removedSince(store?.s ?? {}, listing.current.at);
  const list = (shots ?? []).filter((shot) => !removed.has(shot.path));
  count.current = list.length;
  const shown = position !== null && position < list.length ? list[position] : null;
  const previews = usePreviewThumb(shown?.path ?? null, mounted);

  const step = (d) =>
    setPosition((p) => {
      const n = count.current;
      return p === null || n === 0 ? p : (p + d + n) % n;
    });

  const previewOpen = shown !== null;
  useEffect(() => {
    if (!previewOpen) return undefined;
    const onKey = (e) => {
      // A dialog over the screen keeps its keys.
      if (e.target instanceof Element && e.target.closest('[role="dialog"]')) return;
      if (e.key === 'ArrowRight') step(1);
      else if (e.key === 'ArrowLeft') step(-1);
      else if (e.key === 'Escape') setPosition(null);
      else return;
      e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [previewOpen]);

  // The previewed card stays in sight as the grid narrows beside the preview, and as it steps.
  useEffect(() => {
    if (shownPath === null) return;
    const frame = requestAnimationFrame(() => {
      const card = [...document.querySelectorAll('[data-testid="shot-card"]')].find((c) => c.dataset.path === shownPath);
      card?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
    });
    return () => cancelAnimationFrame(frame);
  }, [shownPath]);

  return {
    listed: shots !== null,
    loading,
    folder,
    foundBefore: foundBefore.current,
    rescan: () => setReload((r) => r + 1),
    list,
    grid,
    previews,
    ticks,
    ticked: list.filter((s) => ticks.has(s.path)),
    state: tickState(list, ticks),
    setTicks,
    toggle: (path) => setTicks((prev) => toggledIn(prev, path)),
    position,
    shown,
    preview: setPosition,
    step,
  };
}
