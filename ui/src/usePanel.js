// The menu-bar panel's data: the memory and disk figures (every 5 s, on each
// opening of the panel and after an action), the progress and end of the
// quick cleans this panel started, the message under the clean button, and
// its actions (opening the main window or Activity Monitor, closing itself).
import { useEffect, useRef, useState } from 'react';
import { api, failureText, ignore, subscribeAll } from './api.js';
import { applyAppearance } from './appearance.js';
import { singleFlight } from './components/singleFlight.js';
import { useLater } from './components/useMounted.js';
import { formatBytes } from './format.js';
import { describeRemoval, endTotals, splitSkipped } from './removals.js';

export const REFRESH_MS = 5_000;
export const AFTER_QUIT_MS = 800;
export const AFTER_PURGE_MS = 600;

// Only the panel window's own page ("?panel=1") can close itself.
const closeButtonShown = () => new URLSearchParams(window.location.search).get('panel') === '1';

// The two figures the panel shows, each asked one call at a time.
function useFigures(later) {
  const [stats, setStats] = useState(null);
  const [disk, setDisk] = useState(null);
  const [polls] = useState(() => ({
    mem: singleFlight(() => api.memStats(), setStats),
    disk: singleFlight(() => api.diskStats(), setDisk),
  }));

  useEffect(() => {
    polls.mem.start();
    polls.disk.start();
    return () => {
      polls.mem.stop();
      polls.disk.stop();
    };
  }, [polls]);

  // `follow`: asked for by an action, so taken after any call still out.
  const refresh = (follow = true) => {
    polls.mem.run({ follow });
    polls.disk.run({ follow });
  };
  const refreshLater = (ms) => later(refresh, ms);
  return { stats, disk, refresh, refreshLater };
}

// The quick cleans this panel started, told from every other clean by the job
// id each start answered. A job's first events can arrive before that answer
// (it runs on a worker thread), so while a start is unanswered the latest
// events of jobs not yet known are kept for it.
function useOwnJobs({ onProgress, onDone }) {
  const [jobs] = useState(() => ({ mine: new Set(), asking: 0, early: new Map() }));
  const handlers = useRef({ onProgress, onDone });
  handlers.current = { onProgress, onDone };
  const key = (id) => String(id);
  const settled = () => {
    jobs.asking -= 1;
    if (jobs.asking === 0) jobs.early.clear();
  };
  const keepEarly = (id, fields) => jobs.early.set(key(id), { ...jobs.early.get(key(id)), ...fields });
  return {
    progress(record) {
      const id = record?.job;
      if (jobs.mine.has(key(id))) handlers.current.onProgress(record);
      else if (jobs.asking > 0) keepEarly(id, { progress: record });
    },
    done(summary) {
      const id = summary?.job;
      if (jobs.mine.delete(key(id))) handlers.current.onDone(summary);
      else if (jobs.asking > 0) keepEarly(id, { done: summary });
    },
    // Starts a job through `start`; answers its promise.
    start(start) {
      jobs.asking += 1;
      return start().then(
        (id) => {
          const early = jobs.early.get(key(id));
          jobs.early.delete(key(id));
          settled();
          if (early?.done) handlers.current.onDone(early.done);
          else {
            jobs.mine.add(key(id));
            if (early?.progress) handlers.current.onProgress(early.progress);
          }
        },
        (reason) => {
          settled();
          throw reason;
        },
      );
    },
  };
}

export function usePanel() {
  const { mounted: alive, later } = useLater();
  const { stats, disk, refresh, refreshLater } = useFigures(later);
  const [progress, setProgress] = useState(null);
  const [message, setMessage] = useState('');
  const [closable] = useState(closeButtonShown);
  const purging = useRef(false);
  // One quick clean per click: from the press until its end, further presses do nothing, so
  // the line under the button is always the figure of the clean the user started.
  const cleaning = useRef(false);
  const [running, setRunning] = useState(false);
  const cleaningDone = () => {
    cleaning.current = false;
    setRunning(false);
  };
  const refreshRef = useRef(refresh);
  refreshRef.current = refresh;
  // The records of the panel's own running cleans, by job, for how their items went.
  const records = useRef(new Map());
  const own = useOwnJobs({
    onProgress: (p) => {
      if (p && typeof p === 'object') records.current.set(String(p.job), [...(records.current.get(String(p.job)) ?? []), p]);
      setProgress(p && typeof p === 'object' ? p : null);
    },
    onDone: (summary) => {
      const totals = endTotals(summary, records.current.get(String(summary?.job)) ?? []);
      const { kept, gone } = splitSkipped(summary?.skipped);
      records.current.delete(String(summary?.job));
      cleaningDone();
      setProgress(null);
      setMessage(describeRemoval(totals, { skipped: kept.length, gone: gone.length }).panel);
    },
  });
  const ownRef = useRef(own);
  ownRef.current = own;

  useEffect(() => {
    refreshRef.current(false);
    const timer = setInterval(() => refreshRef.current(false), REFRESH_MS);
    // The appearance the main window chose: it stores it where this page reads it, and the
    // page hears of the change (and looks again each time the panel opens).
    const onStorage = () => applyAppearance();
    window.addEventListener('storage', onStorage);
    const unsubscribe = subscribeAll([
      api.onPanelOpened(() => {
        applyAppearance();
        refreshRef.current();
      }),
      // Only the panel's own quick cleans show here; any clean's end changes the figures.
      api.onCleanProgress((p) => ownRef.current.progress(p)),
      api.onCleanDone((summary) => {
        ownRef.current.done(summary);
        refreshRef.current();
      }),
    ]);
    return () => {
      clearInterval(timer);
      window.removeEventListener('storage', onStorage);
      unsubscribe();
    };
  }, []);

  const quickClean = () => {
    if (cleaning.current) return;
    cleaning.current = true;
    setRunning(true);
    setMessage('');
    own.start(() => api.quickClean()).catch((reason) => {
      cleaningDone();
      if (alive.current) setMessage(failureText(reason));
    });
  };

  const freeMemory = async () => {
    // One password prompt at a time.
    if (purging.current) return;
    purging.current = true;
    setMessage('macOS will now ask for your password. This is normal.');
    try {
      const n = await api.purgeMemory();
      if (!alive.current) return;
      setMessage(
        n > 0
          ? `Freed ${formatBytes(n)} of cache. macOS re-caches as you work, so the figure climbs back.`
          : 'macOS chose to keep the cache. It decides what is still worth holding.',
      );
      refreshLater(AFTER_PURGE_MS);
    } catch (reason) {
      if (alive.current) setMessage(failureText(reason));
    } finally {
      purging.current = false;
    }
  };

  // The app's main process, as listed: the native side signals it only while it is still that process.
  const quit = (app) =>
    api.quitApp(app.pid, app.start_time, app.executable).then(
      () => refreshLater(AFTER_QUIT_MS),
      () => {},
    );

  return {
    stats,
    disk,
    progress,
    running,
    message,
    closable,
    quickClean,
    freeMemory,
    quit,
    openMain: () => api.showMain().catch(ignore),
    close: () => api.hidePanel().catch(ignore),
    openActivityMonitor: () => api.openActivityMonitor().catch(ignore),
  };
}
