// The health monitor's data: the system_health poll (every 3 s while shown)
// with its trend lines, the latest answer for the memory boost and the
// process table (cleared after an action, until the next poll answers), and
// asking a process to quit, after which the figures are read again.
import { useState } from 'react';
import { api, ignore } from '../../api.js';
import { useHealthPoll } from '../../components/useHealthPoll.js';
import { useLater } from '../../components/useMounted.js';
import { QUIT_REFRESH_MS } from './model.js';

export function useMenuBar() {
  const [health, setHealth] = useState(null);
  const poll = useHealthPoll(setHealth);
  const { later } = useLater();
  const clear = () => setHealth(null);
  const quit = (p) => api.quitApp(p.pid, p.start_time, p.executable).then(() => later(clear, QUIT_REFRESH_MS), ignore);
  return { poll, health, clear, quit };
}
