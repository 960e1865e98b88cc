// The health monitor: live CPU, memory, disk, network and battery cards with
// trend lines, the memory-boost card, and the busiest process groups, with a
// Quit button where the process can be asked to quit. Read-only apart from
// freeing cached memory and quitting.
import { useRef, useState } from 'react';
import { api } from '../api.js';
import AppIcon from '../components/AppIcon.jsx';
import Icon from '../components/Icon.jsx';
import MemoryBoost from '../components/MemoryBoost.jsx';
import Sparkline from '../components/Sparkline.jsx';
import { pressureLevel } from '../components/pressure.js';
import { HEALTH_POLL_MS, useHealthPoll } from '../components/useHealthPoll.js';
import { useLater } from '../components/useMounted.js';
import { formatBytes, formatNumber, formatRate } from '../format.js';
import { card, linkButton, monoFont, screenSubtitle, screenTitle } from '../styles.js';
import { ellipsis, pageFrame } from './common.js';

export const POLL_MS = HEALTH_POLL_MS;
export const QUIT_REFRESH_MS = 900;
const BUSY_CPU = 70;
const SMOOTHING = 0.35;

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
          <span
            data-testid="metric-badge"
            style={{
              marginInlineStart: 'auto',
              fontSize: 11,
              fontWeight: 600,
              padding: '2px 8px',
              borderRadius: 10,
              color: 'var(--text-3)',
              background: 'var(--track)',
              whiteSpace: 'nowrap',
            }}
          >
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

// One smoothing step over a new list of processes: a pid seen before moves
// part of the way towards its new share, a new one starts at its share, and
// pids that left are forgotten. Pure, so strict mode's double render agrees.
export function smoothCpu(map, procs) {
  const next = new Map();
  const rows = procs.map((p) => {
    const measured = num(p.cpu_pct);
    const prev = map.get(p.pid);
    const smoothed = prev === undefined ? measured : prev + SMOOTHING * (measured - prev);
    next.set(p.pid, smoothed);
    return { ...p, cpu_pct: smoothed };
  });
  rows.sort((a, b) => b.cpu_pct - a.cpu_pct);
  return { map: next, rows };
}

// The rows to show for the latest list; an empty list keeps the last rows.
export function useSmoothedCpu(procs) {
  const [state, setState] = useState({ source: null, map: new Map(), rows: [] });
  if (procs === state.source || !Array.isArray(procs)) return state.rows;
  if (procs.length === 0) {
    setState((prev) => ({ ...prev, source: procs }));
    return state.rows;
  }
  const next = smoothCpu(state.map, procs);
  setState({ source: procs, ...next });
  return next.rows;
}

const COLUMNS = '22px minmax(0, 1fr) 54px 66px 52px 84px 56px';
const tableLine = { display: 'grid', gridTemplateColumns: COLUMNS, alignItems: 'center', columnGap: 10, padding: '0 16px' };
const quitButton = {
  padding: '4px 10px',
  borderRadius: 7,
  border: '1px solid var(--sep-strong)',
  background: 'transparent',
  fontSize: 12,
  fontWeight: 600,
  cursor: 'pointer',
};

// A group is the same group from one answer to the next by its app or its name.
const groupKey = (p) => (p.bundle ? `app ${p.bundle}` : `name ${p.name}`);

// While `steady`, the rows keep the order they were shown in and only their figures are
// fresh (a row whose process left keeps its place and its last figures), so a pointer aimed
// at one Quit cannot land on another's; new groups join at the end.
export function useSteadyOrder(rows, steady) {
  const shown = useRef(rows);
  if (!steady) {
    shown.current = rows;
    return rows;
  }
  const fresh = new Map(rows.map((r) => [groupKey(r), r]));
  const kept = shown.current.map((r) => fresh.get(groupKey(r)) ?? r);
  const known = new Set(kept.map(groupKey));
  shown.current = [...kept, ...rows.filter((r) => !known.has(groupKey(r)))];
  return shown.current;
}

// Quit is offered only where the native side said it can work.
function QuitButton({ proc, label, onQuit, onFocusChange }) {
  if (proc.quittable !== true) return null;
  return (
    <button
      type="button"
      aria-label={`Quit ${label}`}
      onClick={() => onQuit(proc)}
      onFocus={() => onFocusChange(true)}
      onBlur={() => onFocusChange(false)}
      style={quitButton}
    >
      Quit
    </button>
  );
}

function Figures({ proc }) {
  return (
    <>
      <span style={{ textAlign: 'end', color: 'var(--text-3)', fontSize: 12 }}>{proc.pid}</span>
      <div style={{ height: 5, borderRadius: 3, background: 'var(--track)', overflow: 'hidden' }}>
        <div
          data-testid="cpu-fill"
          style={{ width: `${Math.min(100, Math.max(0, num(proc.cpu_pct)))}%`, height: '100%', background: 'var(--accent)' }}
        />
      </div>
      <span style={{ textAlign: 'end', fontWeight: 600, fontSize: 12.5 }} data-testid="cpu-figure">
        {formatNumber(num(proc.cpu_pct), 1)}
      </span>
      <span style={{ textAlign: 'end', color: 'var(--text-2)', fontSize: 12.5 }}>{formatBytes(proc.mem_bytes)}</span>
    </>
  );
}

// One process of a group, picked out so that it can be quit by itself.
function MemberRow({ proc, group, onQuit, onFocusChange }) {
  const command = typeof proc.command === 'string' && proc.command ? proc.command : group.name;
  return (
    <div data-testid="process-member" style={{ ...tableLine, height: 36, borderTop: '1px solid var(--sep)', background: 'var(--hover)' }}>
      <span />
      <span style={{ ...monoFont, ...ellipsis, fontSize: 11.5, color: 'var(--text-2)', paddingInlineStart: 10 }}>{command}</span>
      <Figures proc={proc} />
      <div style={{ textAlign: 'end' }}>
        <QuitButton proc={proc} label={`${group.name} (${proc.pid})`} onQuit={onQuit} onFocusChange={onFocusChange} />
      </div>
    </div>
  );
}

function ProcessRow({ proc, open, onToggle, onQuit, onFocusChange }) {
  const count = num(proc.count);
  const command = typeof proc.command === 'string' ? proc.command : '';
  const members = Array.isArray(proc.members) ? proc.members : [];
  let aside = null;
  if (count > 1 && members.length > 0) {
    // A group of several: its processes can be shown, each with its own Quit.
    aside = (
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggle}
        style={{ ...linkButton, padding: 0, fontSize: 11.5, color: 'var(--text-3)', flexShrink: 0 }}
      >
        {`${whole(count)} processes ${open ? '▴' : '▾'}`}
      </button>
    );
  } else if (count > 1) {
    aside = <span style={{ fontSize: 11.5, color: 'var(--text-3)', flexShrink: 0 }}>{`${whole(count)} processes`}</span>;
  } else if (command && command !== proc.name) {
    aside = <span style={{ ...monoFont, ...ellipsis, fontSize: 11, color: 'var(--text-3)' }}>{command}</span>;
  }
  return (
    <>
      <div data-testid="process-row" style={{ ...tableLine, height: 44, borderTop: '1px solid var(--sep)' }}>
        <AppIcon bundle={proc.bundle} size={22} radius={5} />
        <div style={{ display: 'flex', alignItems: 'baseline', gap: 7, minWidth: 0 }}>
          <span style={{ ...ellipsis, fontWeight: 600, fontSize: 13 }}>{proc.name}</span>
          {aside}
        </div>
        <Figures proc={proc} />
        <div style={{ textAlign: 'end' }}>
          <QuitButton proc={proc} label={proc.name} onQuit={onQuit} onFocusChange={onFocusChange} />
        </div>
      </div>
      {open
        ? members.map((m) => <MemberRow key={m.pid} proc={m} group={proc} onQuit={onQuit} onFocusChange={onFocusChange} />)
        : null}
    </>
  );
}

export function ProcessTable({ procs, onQuit }) {
  const smoothed = useSmoothedCpu(procs);
  const [pointerOver, setPointerOver] = useState(false);
  const [quitFocused, setQuitFocused] = useState(false);
  const [opened, setOpened] = useState(() => new Set());
  const rows = useSteadyOrder(smoothed, pointerOver || quitFocused);
  const { later } = useLater();
  const quitDone = useRef(onQuit);
  quitDone.current = onQuit;

  const quit = (p) =>
    api.quitApp(p.pid, p.start_time, p.executable).then(
      () => later(() => quitDone.current?.(), QUIT_REFRESH_MS),
      () => {},
    );
  const toggle = (key) =>
    setOpened((prev) => {
      const next = new Set(prev);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  if (rows.length === 0) return null;
  const head = { fontSize: 11, fontWeight: 600, color: 'var(--text-3)', textTransform: 'uppercase', letterSpacing: '0.04em' };
  return (
    <div
      style={{ marginTop: 26 }}
      data-testid="process-table"
      onMouseEnter={() => setPointerOver(true)}
      onMouseLeave={() => setPointerOver(false)}
    >
      <div style={{ ...head, marginBottom: 8 }}>Process · top by CPU</div>
      <div style={{ ...card, overflow: 'hidden' }}>
        <div style={{ ...tableLine, height: 34, ...head, fontSize: 10.5 }}>
          <span />
          <span>Name</span>
          <span style={{ textAlign: 'end' }}>PID</span>
          <span />
          <span style={{ textAlign: 'end' }}>CPU %</span>
          <span style={{ textAlign: 'end' }}>Memory</span>
          <span />
        </div>
        {rows.map((p) => (
          <ProcessRow
            key={p.pid}
            proc={p}
            open={opened.has(groupKey(p))}
            onToggle={() => toggle(groupKey(p))}
            onQuit={quit}
            onFocusChange={setQuitFocused}
          />
        ))}
      </div>
    </div>
  );
}

function HelpPopover({ onClose }) {
  return (
    <div
      role="dialog"
      aria-label="What is this?"
      style={{
        position: 'absolute',
        top: '100%',
        insetInlineStart: 0,
        marginTop: 8,
        width: 320,
        zIndex: 5,
        padding: '14px 16px',
        background: 'var(--bg-window)',
        border: '1px solid var(--sep-strong)',
        borderRadius: 12,
        boxShadow: '0 12px 32px -8px rgba(0, 0, 0, 0.35)',
        fontSize: 12.5,
        lineHeight: 1.5,
        color: 'var(--text-2)',
      }}
    >
      <p>
        Every number here is read-only except “Free cached files”. Modern macOS compresses and swaps memory by itself, so a
        dramatic “freed 4 GB!” usually just means your apps have to load it back moments later.
      </p>
      <button type="button" onClick={onClose} style={{ ...linkButton, padding: 0, marginTop: 8 }}>
        Got it
      </button>
    </div>
  );
}

export default function MenuBarScreen() {
  const [help, setHelp] = useState(false);
  const [health, setHealth] = useState(null);
  const clear = () => setHealth(null);
  return (
    <div style={pageFrame}>
      <div style={{ position: 'relative' }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
          <h1 style={screenTitle}>Monitor system health</h1>
          <button
            type="button"
            title="What is this?"
            aria-label="What is this?"
            aria-expanded={help}
            onClick={() => setHelp((o) => !o)}
            style={{
              width: 20,
              height: 20,
              borderRadius: '50%',
              border: '1px solid var(--sep-strong)',
              background: 'transparent',
              color: 'var(--text-2)',
              fontSize: 11.5,
              fontWeight: 700,
              cursor: 'pointer',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              padding: 0,
            }}
          >
            ?
          </button>
        </div>
        {help ? <HelpPopover onClose={() => setHelp(false)} /> : null}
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
