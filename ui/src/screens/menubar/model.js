// The health monitor's rules: its five cards from a health answer, the CPU
// shares smoothed between answers, and how a process group is known from one
// answer to the next.
import { pressureLevel } from '../../components/pressure.js';
import { HEALTH_POLL_MS } from '../../components/healthTrends.js';
import { formatBytes, formatNumber, formatRate } from '../../format.js';

export const POLL_MS = HEALTH_POLL_MS;
export const QUIT_REFRESH_MS = 900;
const BUSY_CPU = 70;
const SMOOTHING = 0.35;

export const whole = (v) => formatNumber(v, 0);

// One smoothing step over a new list of processes: a pid seen before moves
// part of the way towards its new share, a new one starts at its share, and
// pids that left are forgotten. Pure, so strict mode's double render agrees.
export function smoothCpu(map, procs) {
  const next = new Map();
  const rows = procs.map((p) => {
    const measured = p.cpu_pct;
    const prev = map.get(p.pid);
    const smoothed = prev === undefined ? measured : prev + SMOOTHING * (measured - prev);
    next.set(p.pid, smoothed);
    return { ...p, cpu_pct: smoothed };
  });
  rows.sort((a, b) => b.cpu_pct - a.cpu_pct);
  return { map: next, rows };
}

// A group is the same group from one answer to the next by its app or its name.
export const groupKey = (p) => (p.bundle ? `app ${p.bundle}` : `name ${p.name}`);

// The five cards: {label, dot, badge, value, unit, graph, foot}, where `graph` is a trend
// line ({line: values, color}) or a meter ({meter: share, color}). Before the first answer
// the figures are 0 and the feet say "Measuring…".
export function metricCards(h, netRate, series) {
  const cpu = h?.cpu_pct ?? 0;
  const busy = cpu > BUSY_CPU;
  const level = pressureLevel(h?.pressure);
  const total = h?.disk_total ?? 0;
  const used = h ? total - h.disk_free : 0;
  const fullShare = h && total > 0 ? (used / total) * 100 : 0;
  const battery = Boolean(h) && h.battery_pct !== null && h.battery_pct !== undefined;
  const charging = h?.battery_charging === true;
  const cycles = h?.battery_cycles ?? 0;
  const healthPct = h?.battery_health_pct ?? 0;
  const cores = h?.cpu_cores ?? 0;
  return [
    {
      label: 'CPU',
      dot: busy ? 'var(--amber)' : 'var(--green)',
      badge: cores ? `${whole(cores)} cores` : null,
      value: whole(cpu),
      unit: '%',
      graph: { line: series.cpu, color: 'var(--green)' },
      foot: h ? `${busy ? 'Busy' : 'Idle'} · Load ${formatNumber(h.load_avg, 1)}` : 'Measuring…',
    },
    {
      label: 'Memory',
      dot: level.dot,
      badge: `Pressure ${level.label}`,
      value: whole(h?.mem_used_pct ?? 0),
      unit: '%',
      graph: { line: series.mem, color: level.dot },
      foot: h
        ? h.swap_used > 0
          ? `${formatBytes(h.mem_used)} used · ${formatBytes(h.swap_used)} swap`
          : `${formatBytes(h.mem_used)} used · no swap`
        : 'Measuring…',
    },
    {
      label: 'Disk',
      dot: 'var(--accent)',
      badge: h ? formatBytes(total) : null,
      value: h ? formatBytes(h.disk_free) : '…',
      unit: 'free',
      graph: { meter: fullShare, color: 'var(--accent)' },
      foot: h ? `${formatBytes(used)} used · ${whole(Math.round(fullShare))}% full` : 'Measuring…',
    },
    {
      label: 'Network',
      dot: 'var(--accent)',
      badge: null,
      value: formatRate(netRate),
      unit: null,
      graph: { line: series.net, color: 'var(--accent)' },
      foot: netRate > 0 ? 'Live throughput across all interfaces' : 'No heavy transfers right now',
    },
    {
      label: 'Battery',
      dot: charging ? 'var(--green)' : 'var(--text-3)',
      badge: battery && healthPct ? `${whole(healthPct)}% health` : null,
      value: battery ? whole(h.battery_pct) : '—',
      unit: battery ? '%' : null,
      graph: { meter: battery ? h.battery_pct : 0, color: 'var(--green)' },
      foot: battery
        ? `${charging ? 'Plugged in' : 'On battery'}${cycles ? ` · ${whole(cycles)} cycles` : ''}`
        : 'No battery. This Mac runs on mains power',
    },
  ];
}
