// The review's view of the store: its groups, the group it was opened for
// (scrolled to), which groups show all their rows, and what a clean would be
// sent, where an item inside another selected one counts once.
import { useEffect, useRef, useState } from 'react';
import { CATEGORIES, CATEGORY_IDS } from '../../store/categories.js';
import { isCleanRunning } from '../../store/clean.js';
import { totalSize } from '../common.js';
import { reviewGroups } from './model.js';

export function useReview(store) {
  const { s } = store;
  const focus = s.reviewFocus;
  const focusRef = useRef(null);
  const [expanded, setExpanded] = useState(() => new Set());

  useEffect(() => {
    if (!focus) return;
    focusRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
  }, [focus]);

  const groups = reviewGroups(s.sources);
  const running = isCleanRunning(s);
  const selected = store.itemsFor(CATEGORY_IDS);
  const missing = focus && focus !== 'protected' && !groups.some((g) => g.category.id === focus);
  return {
    groups,
    protectedItems: s.sources.get('protected')?.items ?? [],
    focus,
    focusRef,
    isExpanded: (id) => expanded.has(id),
    expand: (id) => setExpanded((prev) => new Set(prev).add(id)),
    // What the foot bar shows.
    bar: { count: selected.length, total: totalSize(selected), running, disabled: selected.length === 0 || running },
    // The group the review was opened for, when the scan found none of it.
    missingName: missing ? (CATEGORIES.find((c) => c.id === focus)?.name ?? 'That group') : null,
  };
}
