// The main window's one state store. Every change is a functional update, so
// bursts of events that arrive in one tick all land, and whatever depends on
// the current state is decided inside the updater. Updaters stay pure (React's
// strict mode runs them twice); commands are sent outside them.
import { useEffect, useMemo, useRef, useState } from 'react';
import { api, subscribeAll } from '../api.js';
import { loadHome } from '../home.js';
import { readPref, writePref } from '../prefs.js';
import { itemsForIn, pruneCleaned, selectedIn } from './selection.js';

const ignore = () => {};

export function initialState() {
  return {
    screen: readPref('onboarded') !== null ? 'scanning' : 'onboarding',
    onboardStep: 1,
    scanCurrent: '',
    sources: new Map(),
    scanDoneAt: null,
    reviewOverride: new Map(),
    apps: [],
    appsLoading: false,
    dupes: null,
    cleanEvents: [],
    // How many of cleanEvents an end of a clean has already pruned with, so a
    // later end never prunes again with records of an earlier clean.
    cleanEventsPruned: 0,
    cleanSummary: null,
    lastFreedBytes: 0,
    lastTrashedBytes: 0,
    lastCleanedAt: 0,
    cleanedSinceScan: false,
    cleanOrigin: 'home',
    disk: { total_bytes: 0, free_bytes: 0 },
    home: '',
    reviewFocus: '',
  };
}

function openCleaning(prev) {
  return {
    ...prev,
    screen: 'cleaning',
    // From the cleaning screen itself, "Done" must still lead somewhere else.
    cleanOrigin: prev.screen === 'cleaning' ? prev.cleanOrigin : prev.screen,
    cleanEvents: [],
    cleanEventsPruned: 0,
    cleanSummary: null,
  };
}

function makeActions(setState, mirror, appScanRunning) {
  const patch = (fields) => setState((prev) => ({ ...prev, ...fields }));

  const refreshDisk = () =>
    api.diskStats().then((d) => {
      if (!d || typeof d !== 'object') return;
      setState((prev) => ({
        ...prev,
        disk: { total_bytes: Number(d.total_bytes) || 0, free_bytes: Number(d.free_bytes) || 0 },
      }));
    }, ignore);

  const startLimitedScan = async () => {
    setState((prev) => ({
      ...prev,
      screen: 'scanning',
      sources: new Map(),
      scanDoneAt: null,
      cleanedSinceScan: false,
    }));
    await api.startScan().catch(ignore);
  };

  const startScan = async () => {
    let access;
    try {
      access = await api.hasFullDiskAccess();
    } catch {
      access = false;
    }
    if (access === false) {
      patch({ screen: 'permission' });
      return;
    }
    await startLimitedScan();
  };

  const finishOnboarding = async () => {
    writePref('onboarded', '1');
    await startScan();
  };

  const itemsFor = (ids) => itemsForIn(mirror.current, ids);
  const isSelected = (item) => selectedIn(mirror.current, item);

  const toggleReviewItem = (item) =>
    setState((prev) => {
      if (!item || item.tier === 'red') return prev;
      const reviewOverride = new Map(prev.reviewOverride);
      reviewOverride.set(item.path, !selectedIn(prev, item));
      return { ...prev, reviewOverride };
    });

  const startClean = async (ids, trashConfirmed) => {
    const items = itemsFor(ids);
    if (items.length === 0) return;
    setState(openCleaning);
    const requests = items.map((i) => ({ path: i.path, name: i.name, category: i.category, size: i.size }));
    await api.startClean(requests, trashConfirmed === true).catch(ignore);
  };

  const manual = (category, trashConfirmed) => async (records) => {
    if (!Array.isArray(records) || records.length === 0) return;
    setState(openCleaning);
    await api.startClean(records.map((r) => ({ ...r, category })), trashConfirmed).catch(ignore);
  };

  const uninstall = (call) => async (paths) => {
    setState((prev) => ({ ...openCleaning(prev), apps: [], appsLoading: false }));
    await call(paths).catch(ignore);
  };

  const startAppScan = async () => {
    if (appScanRunning.current) return;
    appScanRunning.current = true;
    setState((prev) => ({ ...prev, apps: [], appsLoading: true }));
    try {
      await api.startAppScan();
    } catch {
      // No scan was started, so none will end: let a later visit try again.
      appScanRunning.current = false;
      setState((prev) => ({ ...prev, appsLoading: false }));
    }
  };

  return {
    patch,
    refreshDisk,
    startScan,
    startLimitedScan,
    finishOnboarding,
    startClean,
    itemsFor,
    go: (screen) => patch({ screen }),
    goReview: (id) => patch({ screen: 'review', reviewFocus: id }),
    isSelected,
    startAppScan,
    startManualTrash: manual('manual', false),
    startManualDelete: manual('manual_delete', true),
    startDeleteTrashItems: manual('trash', true),
    startUninstall: uninstall((paths) => api.uninstallApps(paths)),
    startUninstallItems: uninstall((paths) => api.uninstallItems(paths)),
    toggleReviewItem,
  };
}

function subscribe(setState, actions, appScanRunning) {
  return subscribeAll([
    api.onScanCurrent((name) => setState((prev) => ({ ...prev, scanCurrent: name }))),
    api.onScanSource((result) => {
      if (!result || typeof result.source !== 'string') return;
      setState((prev) => ({ ...prev, sources: new Map(prev.sources).set(result.source, result) }));
    }),
    api.onScanDone((summary) => {
      api.startDuplicatesScan().catch(ignore);
      actions.refreshDisk();
      const now = Date.now();
      const found = Number(summary?.total_bytes) > 0;
      setState((prev) => ({
        ...prev,
        scanDoneAt: now,
        screen: prev.screen === 'scanning' ? (found ? 'home' : 'allclean') : prev.screen,
      }));
    }),
    api.onCleanProgress((record) =>
      setState((prev) => ({ ...prev, cleanEvents: [...prev.cleanEvents, record] })),
    ),
    api.onCleanDone((summary) => {
      actions.refreshDisk();
      const now = Date.now();
      setState((prev) => ({
        ...prev,
        sources: pruneCleaned(prev.sources, prev.cleanEvents.slice(prev.cleanEventsPruned)),
        cleanEventsPruned: prev.cleanEvents.length,
        cleanSummary: summary,
        lastFreedBytes: Number(summary?.freed_bytes) || 0,
        lastTrashedBytes: Number(summary?.trashed_bytes) || 0,
        lastCleanedAt: now,
        cleanedSinceScan: true,
      }));
    }),
    api.onAppItem((app) =>
      setState((prev) =>
        prev.apps.some((a) => a.path === app?.path) ? prev : { ...prev, apps: [...prev.apps, app] },
      ),
    ),
    api.onAppsDone(() => {
      appScanRunning.current = false;
      setState((prev) => ({ ...prev, appsLoading: false }));
    }),
    api.onDupesDone((report) => setState((prev) => ({ ...prev, dupes: report }))),
  ]);
}

export function useStore() {
  const [state, setState] = useState(initialState);
  // The actions are made once and read the state as last rendered.
  const mirror = useRef(state);
  mirror.current = state;
  const appScanRunning = useRef(false);
  const started = useRef(false);
  const [actions] = useState(() => makeActions(setState, mirror, appScanRunning));

  useEffect(() => {
    const cleanup = subscribe(setState, actions, appScanRunning);
    // Strict mode runs this effect twice; the page's first start runs once.
    if (!started.current) {
      started.current = true;
      actions.refreshDisk();
      loadHome().then((home) => setState((prev) => (prev.home === home ? prev : { ...prev, home })));
      // Scan only once the scan events are subscribed, so none is missed.
      cleanup.ready.then(() => {
        if (readPref('onboarded') !== null) actions.startScan();
        else actions.patch({ screen: 'onboarding' });
      });
    }
    return cleanup;
  }, [actions]);

  return useMemo(() => ({ ...actions, s: state }), [actions, state]);
}
