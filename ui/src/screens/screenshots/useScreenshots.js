// The screenshots screen's data: the listing (asked when shown, after every
// clean and on every return to the window; only the latest answer counts),
// the folder macOS saves them to, the thumbnails through the page's one
// queue, the ticks, the preview's place in the list with its keys, and
// Finder's reveal and folder.
import { useEffect, useRef, useState } from 'react';
import { api, ignore } from '../../api.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';
import { useLatestCall } from '../../components/useLatestCall.js';
import { useMounted } from '../../components/useMounted.js';
import { removedSince } from '../../store/selection.js';
import { toggledIn } from '../common.js';
import { tickState } from './model.js';
import { GRID_THUMB_SIZE, PREVIEW_THUMB_SIZE, clearThumbQueue, requestThumb } from './thumbQueue.js';

const thumbOf = (path, size) => () => api.screenshotThumb(path, size);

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
      requestThumb(thumbOf(path, GRID_THUMB_SIZE), () => requested.current.delete(path)).then((thumb) => {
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
    requestThumb(thumbOf(previewPath, PREVIEW_THUMB_SIZE), () => previewAsked.current.delete(previewPath)).then((thumb) => {
      previewAsked.current.delete(previewPath);
      if (thumb && mounted.current) setPreviews((prev) => new Map(prev).set(previewPath, thumb));
    });
  }, [previewPath, previews, mounted]);
  return previews;
}

// The listing: asked as the screen opens, after every clean's end (whichever window started
// it) and on every return to the window; only the latest answer counts, and `onListed` sees
// it. Until the listing after a clean answers, what that clean removed is not shown.
function useShotListing(store, onListed) {
  const { cleanEnds } = store.s;
  const [shots, setShots] = useState(null);
  const [loading, setLoading] = useState(false);
  const [reload, setReload] = useState(0);
  const foundBefore = useRef(false);
  const listing = useRef({ key: null, at: cleanEnds });
  const asking = useLatestCall();
  const listed = useRef(onListed);
  listed.current = onListed;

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
      () => api.listScreenshots().catch(() => []),
      (answer) => {
        if (answer.length > 0) foundBefore.current = true;
        listing.current.at = at;
        setLoading(false);
        setShots(answer);
        listed.current(answer);
      },
    );
  }, [cleanEnds, reload, asking]);

  const removed = removedSince(store.s, listing.current.at);
  return {
    shots,
    list: (shots ?? []).filter((shot) => !removed.has(shot.path)),
    loading,
    foundBefore: foundBefore.current,
    rescan: () => setReload((r) => r + 1),
  };
}

// The previewed screenshot: its place in the list, stepped by the arrows and the arrow keys
// and closed by Escape, its larger image, and its card kept in sight as the grid narrows
// beside the preview and as it steps.
function usePreview(list, position, setPosition, mounted) {
  const count = useRef(0);
  count.current = list.length;
  const shown = position !== null && position < list.length ? list[position] : null;
  const shownPath = shown?.path ?? null;
  const previews = usePreviewThumb(shownPath, mounted);

  const step = (d) =>
    setPosition((p) => {
      const n = count.current;
      return p === null || n === 0 ? p : (p + d + n) % n;
    });

  const open = shown !== null;
  useEffect(() => {
    if (!open) return undefined;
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
  }, [open]);

  useEffect(() => {
    if (shownPath === null) return undefined;
    const frame = requestAnimationFrame(() => {
      const card = [...document.querySelectorAll('[data-testid="shot-card"]')].find((c) => c.dataset.path === shownPath);
      card?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
    });
    return () => cancelAnimationFrame(frame);
  }, [shownPath]);

  return { position, shown, previews, preview: setPosition, step };
}

export function useScreenshots(store) {
  const folder = useLatestAnswer(() => api.screenshotFolder()).value ?? null;
  const mounted = useMounted();
  const [ticks, setTicks] = useState(() => new Set());
  const [position, setPosition] = useState(null);
  // A new listing keeps the ticks of what it still lists, and closes the preview.
  const listing = useShotListing(store, (answer) => {
    const listed = new Set(answer.map((s) => s.path));
    setTicks((prev) => new Set([...prev].filter((p) => listed.has(p))));
    setPosition(null);
  });
  const grid = useGridThumbs(listing.shots, mounted);
  const { list } = listing;
  const preview = usePreview(list, position, setPosition, mounted);

  return {
    ...listing,
    ...preview,
    listed: listing.shots !== null,
    folder,
    grid,
    ticks,
    ticked: list.filter((s) => ticks.has(s.path)),
    state: tickState(list, ticks),
    setTicks,
    toggle: (path) => setTicks((prev) => toggledIn(prev, path)),
    openFolder: () => api.openScreenshotFolder().catch(ignore),
    reveal: (path) => api.revealScreenshot(path).catch(ignore),
  };
}
