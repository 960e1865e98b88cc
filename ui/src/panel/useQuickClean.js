// What the quick-clean box holds: the progress of the quick clean this panel
// started and its end, told in the line under the button. One quick clean per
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
    },
    onDone: (summary) => {
      const totals = endTotals(summary, records.current.get(summary.job) ?? []);
      const { kept, gone } = splitSkipped(summary.skipped);
      records.current.delete(summary.job);
      ended();
      setProgress(null);
      const note = skippedNote(kept);
      say(`${describeRemoval(totals, { skipped: kept.length, gone: gone.length }).panel}${note ? `\n${note}` : ''}`);
    },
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

  // `heard` and `heardEnd` take every clean's records; only this panel's own count.
  return { progress, running, start, heard: own.progress, heardEnd: own.done };
}
