// The health poll's rules: how often it asks, the network throughput between
// two answers and the trend lines it keeps.

export const HEALTH_POLL_MS = 3000;
export const TREND_LENGTH = 30;
// The shortest time base of a throughput, so two answers close together do not spike.
const SHORTEST_BASE_S = 0.5;

export const num = (v) => {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};

// Bytes per second between two readings of the network counters.
export function throughput(previous, total, now) {
  if (!previous) return 0;
  const seconds = Math.max(SHORTEST_BASE_S, (now - previous.time) / 1000);
  return Math.max(0, (total - previous.total) / seconds);
}

export const NO_SERIES = Object.freeze({ pressure: [], cpu: [], mem: [], net: [], disk: [] });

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
