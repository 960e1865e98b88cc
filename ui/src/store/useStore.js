// The main window's one state store. Every change is a functional update
// through the pure updaters of scan.js and clean.js, so bursts of events that
// arrive in one tick all land, and whatever depends on the current state is
// decided inside the updater. Updaters stay pure (React's strict mode runs
// them twice); commands are sent outside them.
import { useEffect, useMemo, useRef, useState } from 'react';
import { api, subscribeAll } from '../api.js';
import { loadHome } from '../home.js';
import { readPref, writePref } from '../prefs.js';
import {
  cleanAnswered,
  cleanBlocked,
  cleanDone,
  cleanProgress,
  cleanRefused,
  cleanStarted,
  initialCleanState,
  isCleanRunning,
} from './clean.js';
import { scanCurrent, scanDone, scanNotStarted, scanSource, scanStarted } from './scan.js';
import { itemsForIn, selectedIn } from './selection.js';

const ignore = () => {};

export function initialState() {
  return {
    screen: readPref('onboarded') !== null ? 'scanning' : 'onboarding',
    onboardStep: 1,
    scanCurrent: '',
    sources: new Map(),
    scanDoneAt: null,
    // Scans started here whose end has not arrived.
    scansRunning: 0,
    // The end record of the last finished scan.
    scanSummary: null,
    reviewOverride: new Map(),
    apps: [],
    appsLoading: false,
    // A clean removed something an app's figures count: they are measured again.
    appsStale: false,
    dupes: null,
    ...initialCleanState(),
    // The Trash's total as last listed (after a clean, on the Trash screen, when the window
    // comes back to the front), until a scan looks again.
    trashListedBytes: null,
    trashSourceSeen: 0,
    disk: { total_bytes: 0, free_bytes: 0 },
    home: '',
    reviewFocus: '',
  };
}

// A scan's item keeps its kind: only a source that offered what a folder holds says
// "contents". A file the user picked is always that one entry, whatever its name ("*" too).
const toRequest = (i) => ({
  path: i.path,
  name: i.name,
  category: i.category,
  size: i.size,
  kind: i.kind === 'contents' ? 'contents' : 'entry',
});
// The file records are sent with all their fields; the command reads the request's five.
const pickedRequest = (category) => (r) => ({ ...r, category, kind: 'entry' });

function makeActions(setState, mirror, appScanRunning) {
  const patch = (fields) => setState((prev) => ({ ...prev, ...fields }));
  // Cleans asked for here; ahead of the rendered state until it shows them,
  // so two presses in one tick still start one clean.
  let cleansAsked = 0;
  const cleanBusy = () => isCleanRunning(mirror.current) || cleansAsked > mirror.current.cleanJobsStarted;

  const refreshDisk = () =>
    api.diskStats().then((d) => {
      setState((prev) => ({
        ...prev,
        disk: { total_bytes: Number(d.total_bytes) || 0, free_bytes: Number(d.free_bytes) || 0 },
      }));
    }, ignore);

  // The Trash may hold more (or less) than the scan saw: after a clean, or what the user put
  // there from elsewhere. A listing asked before the scan's own look is older than it.
  const trashListed = (list, seen = mirror.current.trashSourceSeen) => {
    const total = list.reduce((sum, i) => sum + (Number(i.size) || 0), 0);
    setState((prev) => (prev.trashSourceSeen === seen ? { ...prev, trashListedBytes: total } : prev));
  };
  const refreshTrash = () => {
    const seen = mirror.current.trashSourceSeen;
    api.listTrash().then((list) => trashListed(list, seen), ignore);
  };

  const startLimitedScan = async () => {
    setState(scanStarted);
    await api.startScan().catch(() => setState(scanNotStarted));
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

  // Starts one clean job through `send`, unless one of this window's is
  // running: then the user is shown that one instead. The answer names the
  // job whose records the cleaning screen follows; a refusal is shown there.
  const startJob = async (job, send) => {
    if (cleanBusy()) {
      setState(cleanBlocked);
      return;
    }
    const ask = ++cleansAsked;
    setState((prev) => cleanStarted(prev, { ask, ...job }));
    await send().then(
      (id) => setState((prev) => cleanAnswered(prev, ask, id)),
      (reason) => setState((prev) => cleanRefused(prev, ask, reason)),
    );
  };

  const startClean = async (ids, trashConfirmed) => {
    if (cleanBusy()) {
      setState(cleanBlocked);
      return;
    }
    const items = itemsFor(ids);
    if (items.length === 0) return;
    const requests = items.map(toRequest);
    await startJob({ requests }, () => api.startClean(requests, trashConfirmed === true));
  };

  const manual = (category, trashConfirmed) => async (records) => {
    if (!Array.isArray(records) || records.length === 0) return;
    const requests = records.map(pickedRequest(category));
    await startJob({ requests }, () => api.startClean(requests, trashConfirmed));
  };

  const uninstall = (call) => async (paths) => {
    const list = Array.isArray(paths) ? paths : [];
    await startJob({}, () => {
      setState((prev) => ({ ...prev, apps: [], appsLoading: false }));
      return call(list);
    });
  };

  const startAppScan = async () => {
    if (appScanRunning.current) return;
    appScanRunning.current = true;
    setState((prev) => ({ ...prev, apps: [], appsLoading: true, appsStale: false }));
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
    refreshTrash,
    trashListed,
    startScan,
    startLimitedScan,
    finishOnboarding,
    startClean,
    itemsFor,
    go: (screen) => patch({ screen }),
    goReview: (id) => patch({ screen: 'review', reviewFocus: id }),
    isSelected,
    // Whether a clean is running now; the window asks nothing before showing it.
    cleanBusy,
    showRunningClean: () => setState(cleanBlocked),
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
    api.onScanCurrent((name) => setState((prev) => scanCurrent(prev, name))),
    api.onScanSource((result) => setState((prev) => scanSource(prev, result))),
    api.onScanDone((summary) => {
      api.startDuplicatesScan().catch(ignore);
      actions.refreshDisk();
      const now = Date.now();
      setState((prev) => scanDone(prev, summary, now));
    }),
    api.onCleanProgress((record) => setState((prev) => cleanProgress(prev, record))),
    api.onCleanDone((summary) => {
      actions.refreshDisk();
      actions.refreshTrash();
      const now = Date.now();
      setState((prev) => cleanDone(prev, summary, now));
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

// Back from another app, the Trash may hold what the user put there meanwhile.
function followTrashOnFocus(actions) {
  const onFocus = () => actions.refreshTrash();
  window.addEventListener('focus', onFocus);
  return () => window.removeEventListener('focus', onFocus);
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
    const unfollow = followTrashOnFocus(actions);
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
    return () => {
      unfollow();
      cleanup();
    };
  }, [actions]);

  return useMemo(() => ({ ...actions, s: state }), [actions, state]);
}
