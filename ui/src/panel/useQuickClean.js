// What the quick-clean box holds: the progress of the quick clean this panel
// started, within a long item too, whether it waits for a clean of the main
// window, and its end, told in the line under the button. One quick clean per
// click: from the press until its end further presses do nothing, so the line
// is always the figure of the clean the user started.
import { useRef, useState } from 'react';
import { api, failureText } from '../api.js';
import { describeRemoval, endTotals, splitSkipped } from '../removals.js';
import { skippedNote } from './model.js';
import { ownJobs } from './ownJobs.js';

// `mounted`: whether the panel is still there; `say` sets the line.
export function useQuickClean(mounted, say) {
  const [progress, setProgress] = useState(null);
  const [working, setWorking] = useState(null);
  const [others, setOthers] = useState(false);
  const [running, setRunning] = useState(false);
  const cleaning = useRef(false);
  // The records of the panel's own running cleans, by job, for how their items went.
  const records = useRef(new Map());
  const ended = () => {
    cleaning.current = false;
    setRunning(false);
  };
  const handlers = useRef(null);
  handlers.current = {
    onProgress: (record) => {
      records.current.set(record.job, [...(records.current.get(record.job) ?? []), record]);
      setProgress(record);
      setWorking((report) => (report && report.job === record.job && report.position > record.done ? report : null));
    },
    // A report that comes after its item's record (events cross on their way) is not taken.
    onWorking: (report) => {
      if ((records.current.get(report.job) ?? []).some((r) => r.done >= report.position)) return;
      setWorking(report);
    },
    onDone: (summary) => {
      const totals = endTotals(summary, records.current.get(summary.job) ?? []);
      const { kept, gone } = splitSkipped(summary.skipped);
      records.current.delete(summary.job);
      ended();
      setProgress(null);
      setWorking(null);
      const note = skippedNote(kept);
      say(`${describeRemoval(totals, { skipped: kept.length, gone: gone.length }).panel}${note ? `\n${note}` : ''}`);
    },
    onOthers: setOthers,
  };
  const [own] = useState(() => ownJobs(handlers));

  const start = () => {
    if (cleaning.current) return;
    cleaning.current = true;
    setRunning(true);
    say('');
    own.start(() => api.quickClean()).catch((reason) => {
      ended();
      if (mounted.current) say(failureText(reason));
    });
  };

  return {
    progress,
    working,
    running,
    // Pressed, nothing of its own told yet, while another clean runs: it waits for that one.
    waiting: running && progress === null && working === null && others,
    start,
    // These take every clean's events; only this panel's own are shown.
    heard: own.progress,
    heardWorking: own.working,
    heardEnd: own.done,
  };
}
