// The system_health poll behind the overview and the health monitor: asked
// when the screen mounts and every 3 s while it is shown, never a second time
// while a call is out; each answer also gives the network throughput since
// the one before and one more point of each trend line (the last 30 kept).
//
//     const { health, netRate, series, refresh } = useHealthPoll(onHealth);
//
// `series` has the lines `pressure`, `cpu`, `mem`, `net` and `disk`.
// `onHealth` sees every polled answer. `refresh` asks once more for the
// figures alone, leaving the throughput and the trends as they are.
import { useEffect, useRef, useState } from 'react';
import { api } from '../api.js';
import { HEALTH_POLL_MS, NO_SERIES, appendSeries, num, throughput } from './healthTrends.js';
import { singleFlight } from './singleFlight.js';
import { useLatestCall } from './useLatestCall.js';

export function useHealthPoll(onHealth) {
  const [view, setView] = useState({ health: null, netRate: 0, series: NO_SERIES });
  const previous = useRef(null);
  const handler = useRef(onHealth);
  handler.current = onHealth;
  const [poll] = useState(() =>
    singleFlight(
      () => api.systemHealth(),
      (health) => {
        handler.current?.(health);
        const now = Date.now();
        const total = num(health.net_rx_bytes) + num(health.net_tx_bytes);
        const netRate = throughput(previous.current, total, now);
        previous.current = { total, time: now };
        setView((prev) => ({ health, netRate, series: appendSeries(prev.series, health, netRate) }));
      },
    ),
  );
  const asked = useLatestCall();

  useEffect(() => {
    poll.start();
    poll.run();
    const timer = setInterval(() => poll.run(), HEALTH_POLL_MS);
    return () => {
      clearInterval(timer);
      poll.stop();
    };
  }, [poll]);

  const refresh = () => asked.call(() => api.systemHealth(), (health) => setView((prev) => ({ ...prev, health })));
  return { ...view, refresh };
}
