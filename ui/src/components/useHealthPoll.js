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
import { singleFlight } from './singleFlight.js';
import { useLatestCall } from './useLatestCall.js';

export const HEALTH_POLL_MS = 3000;
export const TREND_LENGTH = 30;
// The shortest time base of a throughput, so two answers close together do not spike.
const SHORTEST_BASE_S = 0.5;

const num = (v) => {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};

// Bytes per second between two readings of the network counters.
export function throughput(previous, total, now) {
  if (!previous) return 0;
  const seconds = Math.max(SHORTEST_BASE_S, (now - previous.time) / 1000);
  return Math.max(0, (total - previous.total) / seconds);
}

const NO_SERIES = Object.freeze({ pressure: [], cpu: [], mem: [], net: [], disk: [] });

// One value more for each trend line, keeping the last 30.
export function appendSeries(series, health, netRate) {
  const add = (key, value) => [...(series[key] ?? []), value].slice(-TREND_LENGTH);
  return {
    pressure: add('pressure', num(health.mem_used_pct)),
    cpu: add('cpu', num(health.cpu_pct)),
    mem: add('mem', num(health.mem_used_pct)),
    net: add('net', netRate),
    disk: add('disk', Math.max(0, num(health.disk_free))),
  };
}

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
