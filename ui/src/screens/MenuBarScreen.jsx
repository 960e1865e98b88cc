// The health monitor: live CPU, memory, disk, network and battery cards with
// trend lines, the memory-boost card, and the busiest process groups, with a
// Quit button where the process can be asked to quit. Read-only apart from
// freeing cached memory and quitting.
import { useState } from 'react';
import HelpPopover from '../components/HelpPopover.jsx';
import Icon from '../components/Icon.jsx';
import MemoryBoost from '../components/MemoryBoost.jsx';
import Sparkline from '../components/Sparkline.jsx';
import { pressureLevel } from '../components/pressure.js';
import { HEALTH_POLL_MS, useHealthPoll } from '../components/useHealthPoll.js';
import { formatBytes, formatNumber, formatRate } from '../format.js';
import { badge as badgeLook, card, screenSubtitle, screenTitle } from '../styles.js';
import { pageFrame } from './common.js';
import { ProcessTable } from './processTable.jsx';

export { QUIT_REFRESH_MS, smoothCpu } from './processTable.jsx';

export const POLL_MS = HEALTH_POLL_MS;
const BUSY_CPU = 70;

const NO_PROCESSES = Object.freeze([]);

const num = (v) => {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};
const present = (v) => v !== null && v !== undefined;
const whole = (v) => formatNumber(num(v), 0);

export function MeterBar({ pct, color }) {
  const width = Math.min(100, Math.max(0, num(pct)));
  return (
    <div style={{ width: '100%', height: 7, borderRadius: 4, background: 'var(--track)', overflow: 'hidden' }}>
      <div
        data-testid="meter-fill"
        style={{ width: `${width}%`, height: '100%', borderRadius: 4, background: color, transition: 'width 0.5s' }}
      />
    </div>
  );
}

export function MetricCard({ label, dot, badge, value, unit, graph, foot }) {
  return (
    <section
      aria-label={label}
      data-testid="metric-card"
      style={{ ...card, minHeight: 168, padding: '16px 18px', display: 'flex', flexDirection: 'column' }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 8, minHeight: 20 }}>
        <span style={{ width: 8, height: 8, borderRadius: '50%', background: dot, flexShrink: 0 }} />
        <span style={{ fontSize: 11.5, fontWeight: 700, textTransform: 'uppercase', letterSpacing: '0.04em', color: 'var(--text-2)' }}>
          {label}
        </span>
        {badge ? (
          <span data-testid="metric-badge" style={{ ...badgeLook, marginInlineStart: 'auto', color: 'var(--text-2)', whiteSpace: 'nowrap' }}>
            {badge}
          </span>
        ) : null}
      </div>
      <div style={{ display: 'flex', alignItems: 'baseline', gap: 5, marginTop: 10 }} data-testid="metric-value">
        <span style={{ fontSize: 34, fontWeight: 700, letterSpacing: '-0.02em', lineHeight: 1.1 }}>{value}</span>
        {unit ? <span style={{ fontSize: 15, fontWeight: 600, color: 'var(--text-3)' }}>{unit}</span> : null}
      </div>
      <div style={{ flex: 1, minHeight: 30, display: 'flex', alignItems: 'center' }}>{graph}</div>
      <div style={{ fontSize: 12, color: 'var(--text-3)' }} data-testid="metric-foot">
        {foot}
      </div>
    </section>
  );
}

function cards(health, netRate, series) {
  const h = health;
  const cpu = num(h?.cpu_pct);
  const busy = cpu > BUSY_CPU;
  const level = pressureLevel(h?.pressure);
  const total = num(h?.disk_total);
  const used = h ? total - num(h.disk_free) : 0;
  const fullShare = h && total > 0 ? (used / total) * 100 : 0;
  const battery = Boolean(h) && present(h.battery_pct);
  const charging = h?.battery_charging === true;
  const cycles = num(h?.battery_cycles);
  const healthPct = num(h?.battery_health_pct);
  const cores = num(h?.cpu_cores);
  return [
    {
      label: 'CPU',
      dot: busy ? 'var(--amber)' : 'var(--green)',
      badge: cores ? `${whole(cores)} cores` : null,
      value: whole(cpu),
      unit: '%',
      graph: <Sparkline values={series.cpu} color="var(--green)" />,
      foot: h ? `${busy ? 'Busy' : 'Idle'} · Load ${formatNumber(num(h.load_avg), 1)}` : 'Measuring…',
    },
    {
      label: 'Memory',
      dot: level.dot,
      badge: `Pressure ${level.label}`,
      value: whole(h?.mem_used_pct),
      unit: '%',
      graph: <Sparkline values={series.mem} color={level.dot} />,
      foot: h
        ? num(h.swap_used) > 0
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
      graph: <MeterBar pct={fullShare} color="var(--accent)" />,
      foot: h ? `${formatBytes(used)} used · ${whole(Math.round(fullShare))}% full` : 'Measuring…',
    },
    {
      label: 'Network',
      dot: 'var(--accent)',
      badge: null,
      value: formatRate(netRate),
      unit: null,
      graph: <Sparkline values={series.net} color="var(--accent)" />,
      foot: netRate > 0 ? 'Live throughput across all interfaces' : 'No heavy transfers right now',
    },
    {
      label: 'Battery',
      dot: charging ? 'var(--green)' : 'var(--text-3)',
      badge: battery && healthPct ? `${whole(healthPct)}% health` : null,
      value: battery ? whole(h.battery_pct) : '—',
      unit: battery ? '%' : null,
      graph: <MeterBar pct={battery ? num(h.battery_pct) : 0} color="var(--green)" />,
      foot: battery
        ? `${charging ? 'Plugged in' : 'On battery'}${cycles ? ` · ${whole(cycles)} cycles` : ''}`
        : 'No battery. This Mac runs on mains power',
    },
  ];
}

export function LiveMetrics({ onHealth }) {
  const { health, netRate, series } = useHealthPoll(onHealth);
  return (
    <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fit, minmax(240px, 1fr))', gap: 14, marginTop: 22 }}>
      {cards(health, netRate, series).map((c) => (
        <MetricCard key={c.label} {...c} />
      ))}
    </div>
  );
}

export default function MenuBarScreen() {
  const [health, setHealth] = useState(null);
  const clear = () => setHealth(null);
  return (
    <div style={pageFrame}>
      <div style={{ position: 'relative', display: 'flex', alignItems: 'center', gap: 10 }}>
        <h1 style={screenTitle}>Monitor system health</h1>
        <HelpPopover>
          Every number here is read-only except “Free cached files”. Modern macOS compresses and swaps memory by itself, so a
          dramatic “freed 4 GB!” usually just means your apps have to load it back moments later.
        </HelpPopover>
      </div>
      <p style={{ ...screenSubtitle, maxWidth: 620 }}>
        What your Mac is doing right now, and which apps are using the most memory. Quvel only frees memory when the
        pressure is actually high. macOS handles it the rest of the time.
      </p>
      <LiveMetrics onHealth={setHealth} />
      <MemoryBoost health={health} onChanged={clear} />
      <ProcessTable procs={health?.processes ?? NO_PROCESSES} onQuit={clear} />
      <div style={{ display: 'flex', alignItems: 'flex-start', gap: 10, marginTop: 22, maxWidth: 720, color: 'var(--text-3)' }}>
        <Icon name="info" size={16} style={{ marginTop: 1 }} />
        <p style={{ fontSize: 12.5, lineHeight: 1.5 }}>
          Quitting a heavy app frees the most memory. macOS takes caches and inactive memory back on its own whenever an
          app needs the room. Quvel never force-quits a process, and the same readout opens from the Quvel icon in your
          menu bar.
        </p>
      </div>
    </div>
  );
}
