// The main window's one state store. Every change is a functional update
// through the pure updaters of scan.js, clean.js, apps.js, figures.js,
// selection.js and settings.js, so bursts of events that arrive in one tick
// all land, and whatever depends on the current state is decided inside the
// updater. Updaters stay pure (React's strict mode runs them twice); commands
// are sent outside them, by the actions of actions.js.
import { useEffect, useMemo, useRef, useState } from 'react';
import { api, ignore, subscribeAll } from '../api.js';
import { loadHome } from '../home.js';
import { readPref } from '../prefs.js';
import { appActions, cleanActions, figureActions, scanActions, selectionActions, settingsActions } from './actions.js';
import { appListed, appScanEnded } from './apps.js';
import { cleanDone, cleanProgress, cleanWorkingReported, initialCleanState } from './clean.js';
import { dupesFound, homeRead } from './figures.js';
import { scanCurrent, scanDone, scanSource } from './scan.js';
import { arrivedAt, placeNotes } from './places.js';
import { initialSettingsState, settingsKnown } from './settings.js';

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
    // The Trash as last listed (after a clean, on the Trash screen, when the window comes
    // back to the front): {items, seen}, `seen` being the scan's looks at the Trash so far
    // when it was asked.
    trashListing: null,
    trashAsking: false,
    trashSourceSeen: 0,
    disk: { total_bytes: 0, free_bytes: 0 },
    home: '',
    reviewFocus: '',
    ...initialSettingsState(),
  };
}

function makeActions(setState, mirror, appScanRunning) {
  const patch = (fields) => setState((prev) => ({ ...prev, ...fields }));
  const selection = selectionActions(setState, mirror);
  const places = placeNotes();
  return {
    patch,
    ...figureActions(setState, mirror),
    ...scanActions(setState, patch),
    ...selection,
    ...cleanActions(setState, mirror, selection.itemsFor, places),
    ...appActions(setState, appScanRunning),
    ...settingsActions(setState),
    go: (screen) => setState((prev) => arrivedAt(prev, screen)),
    goReview: (id) => patch({ screen: 'review', reviewFocus: id }),
    // The screen shown notes where the user is on it; a screen shown afresh starts over.
    notePlace: places.note,
    resetPlace: places.reset,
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
    api.onCleanWorking((working) => setState((prev) => cleanWorkingReported(prev, working))),
    api.onCleanDone((summary) => {
      actions.refreshDisk();
      actions.refreshTrash();
      const now = Date.now();
      setState((prev) => cleanDone(prev, summary, now));
    }),
    api.onAppItem((app) => setState((prev) => appListed(prev, app))),
    api.onAppsDone(() => {
      appScanRunning.current = false;
      setState(appScanEnded);
    }),
    api.onDupesDone((report) => setState((prev) => dupesFound(prev, report))),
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
      loadHome(api.homeDir).then((home) => setState((prev) => homeRead(prev, home)));
      actions.loadSettings();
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

// The settings record for a screen that reads it, asked again as the screen opens; until
// that answers the screen goes by the record the store has. `known` tells whether it may go
// by what it has: a record, or the sentence that none can be had.
export function useStoredSettings(store) {
  const { loadSettings } = store;
  useEffect(() => {
    loadSettings();
  }, [loadSettings]);
  return { settings: store.s.settings, known: settingsKnown(store.s) };
}
