// The store's actions by what they start: scans, cleans, app scans, the
// figures the store keeps and the settings record. Each is made once and
// reads the state through `mirror`, the state as last rendered; every change
// is a functional update through a named updater, and commands are sent
// outside the updaters.
import { api, failureText, ignore } from '../api.js';
import { writePref } from '../prefs.js';
import { appScanEnded, appScanStarted, appsCleared } from './apps.js';
import { cleanAnswered, cleanBlocked, cleanRefused, cleanStarted, isCleanRunning } from './clean.js';
import { diskRead, trashAsked, trashListed, trashNotListed } from './figures.js';
import { scanNotStarted, scanStarted } from './scan.js';
import { itemsForIn, reviewToggled, selectedIn } from './selection.js';
import { settingsAsked, settingsChanged, settingsRead, settingsUnread, settingsRecord } from './settings.js';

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

// The disk figures and the Trash's listing, asked again after scans and cleans (and the
// listing as the Trash screen opens); of the listings asked, only the latest counts.
export function figureActions(setState, mirror) {
  const refreshDisk = () => api.diskStats().then((d) => setState((prev) => diskRead(prev, d)), ignore);
  let listings = 0;
  const refreshTrash = () => {
    const seen = mirror.current.trashSourceSeen;
    const asked = ++listings;
    setState(trashAsked);
    api.listTrash().then(
      (list) => {
        if (asked === listings) setState((prev) => trashListed(prev, list, seen));
      },
      () => {
        if (asked === listings) setState(trashNotListed);
      },
    );
  };
  return { refreshDisk, refreshTrash };
}

export function scanActions(setState, patch) {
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
  return { startScan, startLimitedScan, finishOnboarding };
}

export function selectionActions(setState, mirror) {
  return {
    itemsFor: (ids) => itemsForIn(mirror.current, ids),
    isSelected: (item) => selectedIn(mirror.current, item),
    toggleReviewItem: (item) => setState((prev) => reviewToggled(prev, item)),
  };
}

// Every job that removes something. One of this window's runs at a time: asked
// for while one runs, the user is shown that one instead.
export function cleanActions(setState, mirror, itemsFor, places) {
  // Cleans asked for here; ahead of the rendered state until it shows them,
  // so two presses in one tick still start one clean.
  let cleansAsked = 0;
  const cleanBusy = () => isCleanRunning(mirror.current) || cleansAsked > mirror.current.cleanJobsStarted;

  // The answer names the job whose records the cleaning screen follows; a refusal is shown there.
  const startJob = async (job, send) => {
    if (cleanBusy()) {
      setState(cleanBlocked);
      return;
    }
    const ask = ++cleansAsked;
    const place = places.current();
    setState((prev) => cleanStarted(prev, { ask, place, ...job }));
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
      setState(appsCleared);
      return call(list);
    });
  };

  return {
    // Whether a clean is running now; the window asks nothing before showing it.
    cleanBusy,
    showRunningClean: () => setState(cleanBlocked),
    startClean,
    startManualTrash: manual('manual', false),
    startManualDelete: manual('manual_delete', true),
    startDeleteTrashItems: manual('trash', true),
    startUninstall: uninstall((paths) => api.uninstallApps(paths)),
    startUninstallItems: uninstall((paths) => api.uninstallItems(paths)),
  };
}

// `running` is true from a start until `apps://done` arrives.
export function appActions(setState, running) {
  const startAppScan = async () => {
    if (running.current) return;
    running.current = true;
    setState(appScanStarted);
    try {
      await api.startAppScan();
    } catch {
      // No scan was started, so none will end: let a later visit try again.
      running.current = false;
      setState(appScanEnded);
    }
  };
  return { startAppScan };
}

// The settings record: asked as the page starts and again as each screen that reads it
// opens (the settings file may have changed), kept in step with every change the screens
// make, and sent whole on every save.
export function settingsActions(setState) {
  // Ahead of the rendered state, so that changes made in one tick build on each other.
  let latest = null;
  let asking = false;
  // Changes made here; an answer asked for before the last of them is older than it.
  let changes = 0;

  const read = (answer) => {
    latest = settingsRecord(answer);
    setState((prev) => settingsRead(prev, answer));
  };

  // Asks for the record unless a question is already out. Until the answer the screens go
  // by the record they have; an answer to a question asked before a change counts for nothing.
  const loadSettings = () => {
    if (asking) return;
    asking = true;
    const askedAt = changes;
    setState(settingsAsked);
    api.getSettings().then(
      (answer) => {
        asking = false;
        if (changes === askedAt) read(answer);
      },
      () => {
        asking = false;
        setState(settingsUnread);
      },
    );
  };

  // Changes the record here without saving it (a protection switch saves itself); answers
  // the record as changed, or null while none is known.
  const keepSettings = (fields) => {
    if (latest === null) return null;
    const next = { ...latest, ...fields };
    latest = next;
    changes += 1;
    setState((prev) => settingsChanged(prev, next));
    return next;
  };

  // Sends the whole record with `fields` changed. Answers null once it is stored, or the
  // sentence of a save that was refused or could not be written: that changed nothing on
  // disk, so what is stored is read again and shown (the record as it was before this
  // change, when even that read fails), and the next save does not carry the change.
  const saveSettings = async (fields) => {
    const before = latest;
    const next = keepSettings(fields);
    if (next === null) return null;
    return api.setSettings(next).then(
      () => null,
      (reason) => {
        api.getSettings().then(read, () => {
          latest = before;
          setState((prev) => settingsChanged(prev, before));
        });
        return failureText(reason);
      },
    );
  };

  // The record as last changed, also before the next render shows it (null while none is known).
  const currentSettings = () => latest;

  return { loadSettings, currentSettings, keepSettings, saveSettings };
}
