// What the meters and the app list hold: the memory and disk figures, asked
// at once, every 5 s and after an action, each one call at a time, and the
// Quit of a listed app.
import { useEffect, useState } from 'react';
import { api, ignore } from '../api.js';
import { singleFlight } from '../components/singleFlight.js';

export const REFRESH_MS = 5_000;
export const AFTER_QUIT_MS = 800;

function figurePolls(setStats, setDisk) {
  const mem = singleFlight(() => api.memStats(), setStats);
  const disk = singleFlight(() => api.diskStats(), setDisk);
  return {
    start() {
      mem.start();
      disk.start();
    },
    stop() {
      mem.stop();
      disk.stop();
    },
    // `follow`: asked for by an action, so taken after any call still out.
    refresh(follow = true) {
      mem.run({ follow });
      disk.run({ follow });
    },
  };
}

// `later(fn, ms)` runs `fn` after `ms` while the panel is still there.
export function useFigures(later) {
  const [stats, setStats] = useState(null);
  const [disk, setDisk] = useState(null);
  const [polls] = useState(() => figurePolls(setStats, setDisk));

  useEffect(() => {
    polls.start();
    polls.refresh(false);
    const timer = setInterval(() => polls.refresh(false), REFRESH_MS);
    return () => {
      clearInterval(timer);
      polls.stop();
    };
  }, [polls]);

  return {
    stats,
    disk,
    refresh: polls.refresh,
    refreshLater: (ms) => later(polls.refresh, ms),
    // The app's main process, as listed: the native side signals it only while it is still that process.
    quit: (app) => api.quitApp(app.pid, app.start_time, app.executable).then(() => later(polls.refresh, AFTER_QUIT_MS), ignore),
  };
}
