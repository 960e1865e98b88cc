// The overview's data: the live health figures (polled while it is shown),
// the device facts, the swap notice and the storage breakdown, each asked
// once per visit (a failure leaves it absent), what the one-click clean
// would take by the store's settings and how the status card and the notice
// of the last clean word it.
import { useEffect, useRef, useState } from 'react';
import { api, ignore, subscribeAll } from '../../api.js';
import { useHealthPoll } from '../../components/useHealthPoll.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';
import { oneClickCategories } from '../../store/categories.js';
import { useStoredSettings } from '../../store/useStore.js';
import { totalSize } from '../common.js';
import { recentCleanNotice, statusSentence } from './model.js';

// Every visit measures the breakdown afresh, asked only once the event is
// subscribed; a measurement an earlier visit started counts too.
function useBreakdown() {
  const [breakdown, setBreakdown] = useState(null);
  const started = useRef(false);
  useEffect(() => {
    let live = true;
    const cleanup = subscribeAll([
      api.onBreakdown((b) => {
        if (live) setBreakdown(b);
      }),
    ]);
    cleanup.ready.then(() => {
      if (!live || started.current) return;
      started.current = true;
      api.startBreakdown().catch(ignore);
    });
    return () => {
      live = false;
      cleanup();
    };
  }, []);
  return breakdown;
}

export function useHome(store) {
  const health = useHealthPoll();
  const device = useLatestAnswer(() => api.deviceInfo()).value;
  const { settings, known } = useStoredSettings(store);
  const breakdown = useBreakdown();
  const swap = useLatestAnswer(() => api.swapInfo()).value;
  const ids = oneClickCategories(settings?.auto_empty_days);
  const items = known ? store.itemsFor(ids) : [];
  // Null until the settings say whether the Trash is part of the clean.
  const amount = known ? totalSize(items) : null;
  return {
    ...health,
    device,
    swap,
    breakdown,
    ids,
    amount,
    sentence: statusSentence(store.s, amount, items),
    recentNotice: recentCleanNotice(store.s),
  };
}
