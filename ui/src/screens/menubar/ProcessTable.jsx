// The health monitor's table of the busiest process groups: CPU shares
// smoothed between answers, rows that hold still under the pointer, a
// group's own processes on demand, and Quit where the process can be asked.
import { useRef, useState } from 'react';
import AppIcon from '../../components/AppIcon.jsx';
import SectionLabel from '../../components/SectionLabel.jsx';
import { formatBytes, formatNumber } from '../../format.js';
import { card, linkButton, monoFont, row, sectionLabel, smallButton, type } from '../../styles.js';
import { ellipsis } from '../common.js';
import { groupKey, smoothCpu, whole } from './model.js';

// The rows to show for the latest list; an empty list keeps the last rows.
export function useSmoothedCpu(procs) {
  const [state, setState] = useState({ source: null, map: new Map(), rows: [] });
  if (procs === state.source) return state.rows;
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
const quitButton = { ...smallButton, padding: '4px 10px', borderRadius: 7, fontSize: 12 };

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
          style={{ width: `${Math.min(100, Math.max(0, proc.cpu_pct))}%`, height: '100%', background: 'var(--accent)' }}
        />
      </div>
      <span style={{ textAlign: 'end', fontWeight: 600, fontSize: 12.5 }} data-testid="cpu-figure">
        {formatNumber(proc.cpu_pct, 1)}
      </span>
      <span style={{ textAlign: 'end', ...type.detail }}>{formatBytes(proc.mem_bytes)}</span>
    </>
  );
}

// One process of a group, picked out so that it can be quit by itself.
function MemberRow({ proc, group, onQuit, onFocusChange }) {
  const command = proc.command || group.name;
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
  const count = proc.count;
  const command = proc.command;
  const members = proc.members;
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
    aside = <span style={{ ...type.caption, flexShrink: 0 }}>{`${whole(count)} processes`}</span>;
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

export default function ProcessTable({ procs, onQuit }) {
  const smoothed = useSmoothedCpu(procs);
  const [pointerOver, setPointerOver] = useState(false);
  const [quitFocused, setQuitFocused] = useState(false);
  const [opened, setOpened] = useState(() => new Set());
  const rows = useSteadyOrder(smoothed, pointerOver || quitFocused);
  const toggle = (key) =>
    setOpened((prev) => {
      const next = new Set(prev);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  if (rows.length === 0) return null;
  return (
    <div
      style={{ marginTop: 26 }}
      data-testid="process-table"
      onMouseEnter={() => setPointerOver(true)}
      onMouseLeave={() => setPointerOver(false)}
    >
      <SectionLabel style={{ marginBottom: 8 }}>Process · top by CPU</SectionLabel>
      <div style={{ ...card, overflow: 'hidden' }}>
        <div style={{ ...tableLine, height: 34, ...sectionLabel, fontSize: 10.5 }}>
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
            onQuit={onQuit}
            onFocusChange={setQuitFocused}
          />
        ))}
      </div>
    </div>
  );
}

