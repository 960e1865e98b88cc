// The memory-boost card's data: freeing the file cache (one password prompt at
// a time), what has been freed so far and the line under the steps, and asking
// the app that holds the most memory to quit. `onChanged` hears of each free
// that went through, and of a quit 900 ms after it was asked for.
import { useRef, useState } from 'react';
import { api, failureText } from '../api.js';
import { useLater } from './useMounted.js';

const QUIT_REFRESH_MS = 900;

export function useMemoryBoost(leader, onChanged) {
  const [message, setMessage] = useState('');
  const [freedTotal, setFreedTotal] = useState(0);
  const [freedOnce, setFreedOnce] = useState(false);
  const [busy, setBusy] = useState(false);
  // Ahead of the rendered state, so a double click frees once.
  const freeing = useRef(false);
  const { mounted: alive, later } = useLater();
  const changed = useRef(onChanged);
  changed.current = onChanged;

  // The step counts as done only once a free succeeded; a cancelled or failed one shows its
  // sentence and leaves the step, and the figures, as they were.
  const free = async () => {
    if (freeing.current) return;
    freeing.current = true;
    setBusy(true);
    setMessage('macOS will ask for your password. This is expected.');
    let outcome;
    try {
      const n = await api.purgeMemory();
      outcome = () => {
        setFreedTotal((t) => t + n);
        setMessage(n > 0 ? '' : 'macOS chose to keep the cache. It decides what is still worth holding.');
        setFreedOnce(true);
        changed.current?.();
      };
    } catch (reason) {
      outcome = () => setMessage(failureText(reason));
    }
    freeing.current = false;
    if (!alive.current) return;
    setBusy(false);
    outcome();
  };

  const quitLeader = async () => {
    if (leader?.quittable !== true) return;
    setMessage(`Asking ${leader.name} to quit. It will offer to save any open work.`);
    try {
      await api.quitApp(leader.pid, leader.start_time, leader.executable);
    } catch {
      return;
    }
    later(() => changed.current?.(), QUIT_REFRESH_MS);
  };

  return { message, freedTotal, freedOnce, busy, free, quitLeader };
}
