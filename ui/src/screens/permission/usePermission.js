// The Full Disk Access notice's data: the access question asked again every
// 2 seconds (never a second one while one is unanswered), which starts the
// scan once access is on; the help that shows after 12 seconds; and the
// limited scan. The scan starts at most once per visit, whichever way.
import { useEffect, useRef, useState } from 'react';
import { api, ignore } from '../../api.js';
import { HELP_MS, WATCH_MS } from './model.js';

export function usePermission(store) {
  // The actions stay the same for the life of the page; the store value does
  // not, and the timers must not start over with each change of state.
  const { startScan, startLimitedScan } = store;
  const [help, setHelp] = useState(false);
  const started = useRef(false);

  useEffect(() => {
    let stopped = false;
    let asking = false;
    const tick = async () => {
      if (asking || started.current) return;
      asking = true;
      let access = false;
      try {
        access = await api.hasFullDiskAccess();
      } catch {
        access = false;
      }
      asking = false;
      if (stopped || started.current || access !== true) return;
      started.current = true;
      startScan();
    };
    const watch = setInterval(tick, WATCH_MS);
    const helpTimer = setTimeout(() => setHelp(true), HELP_MS);
    return () => {
      stopped = true;
      clearInterval(watch);
      clearTimeout(helpTimer);
    };
  }, [startScan]);

  return {
    help,
    openSettings: () => api.openFdaSettings().catch(ignore),
    limited: () => {
      if (started.current) return;
      started.current = true;
      startLimitedScan();
    },
  };
}
