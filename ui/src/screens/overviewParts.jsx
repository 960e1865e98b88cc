// The overview's two side-by-side cards: the start-up disk by kind of data
// as a ring, and the five live health rows with the memory boost under them.
import { useState } from 'react';
import Icon from '../components/Icon.jsx';
import MemoryBoost from '../components/MemoryBoost.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import Sparkline from '../components/Sparkline.jsx';
import { formatBytes } from '../format.js';
import { card, inkOf } from '../styles.js';
import { dot, ellipsis } from './common.js';
import { healthRows, storageSegments, storageWhole } from './overview.js';

// The ring's hole is about 88 points wide: dense figures ("494.385 GB") take a
// smaller size so they stay inside it.
export const centreSize = (text) => (text.length > 9 ? 13 : text.length > 7 ? 15 : 17);

export function StorageDonut({ disk, breakdown }) {
  const segments = storageSegments(disk, breakdown);
  const totalText = formatBytes(disk?.total_bytes);
  const whole = storageWhole(disk, breakdown);
  const circumference = 2 * Math.PI * 60;
  let before = 0;
  return (
    <section data-testid="storage-donut" style={{ ...card, width: 268, flexShrink: 0, padding: '18px 20px' }}>
      <SectionLabel as="h2" look="spaced" style={{ fontSize: 11.5, marginBottom: 10 }}>
        Macintosh HD
      </SectionLabel>
      <div style={{ position: 'relative', width: 132, height: 132, margin: '4px auto 0' }}>
        <svg width={132} height={132} viewBox="0 0 150 150" aria-hidden="true" style={{ display: 'block', transform: 'rotate(-90deg)' }}>
          <circle cx={75} cy={75} r={60} fill="none" stroke="var(--track)" strokeWidth={17} />
          {segments.map((seg) => {
            const length = (seg.bytes / whole) * circumference;
            const offset = -before * circumference;
            before += seg.bytes / whole;
            return (
              <circle
                key={seg.name}
                data-segment={seg.name}
                cx={75}
                cy={75}
                r={60}
                fill="none"
                stroke={seg.color}
                strokeWidth={17}
                strokeDasharray={`${length} ${circumference - length}`}
                strokeDashoffset={offset}
              />
            );
          })}
        </svg>
        <div
          style={{
            position: 'absolute',
            inset: 0,
            display: 'flex',
            flexDirection: 'column',
            alignItems: 'center',
            justifyContent: 'center',
          }}
        >
          <span data-testid="donut-total" style={{ fontSize: centreSize(totalText), fontWeight: 700, letterSpacing: '-0.01em', whiteSpace: 'nowrap' }}>
            {totalText}
          </span>
          <span style={{ fontSize: 11.5, color: 'var(--text-3)' }}>total</span>
        </div>
      </div>
      <ul style={{ listStyle: 'none', marginTop: 16, display: 'flex', flexDirection: 'column', gap: 7 }}>
        {segments.map((seg) => (
          <li key={seg.name} data-testid="legend-row" style={{ display: 'flex', alignItems: 'center', gap: 8, fontSize: 12.5 }}>
            <span style={{ width: 9, height: 9, borderRadius: 2.5, background: seg.color, flexShrink: 0 }} />
            <span style={{ flex: 1, color: 'var(--text-2)', ...ellipsis }}>{seg.name}</span>
            <span style={{ fontWeight: 600 }}>{formatBytes(seg.bytes)}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function HealthRow({ row, values, first }) {
  return (
    <div
      data-testid={`health-${row.key}`}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        padding: '12px 16px',
        borderTop: first ? 'none' : '1px solid var(--sep)',
      }}
    >
      <span style={dot(8, row.color)} />
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 13.5, fontWeight: 600 }}>{row.label}</div>
        <div data-testid="health-note" style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 2, lineHeight: 1.4 }}>
          {row.note}
        </div>
      </div>
      <Sparkline values={values} color={row.color} />
      <div
        data-testid="health-value"
        style={{ minWidth: 78, textAlign: 'end', fontSize: 14, fontWeight: 700, color: inkOf(row.color), fontVariantNumeric: 'tabular-nums' }}
      >
        {row.value}
      </div>
    </div>
  );
}

export function HealthColumn({ health, netRate, series, disk, refresh }) {
  const [boostOpen, setBoostOpen] = useState(false);
  const rows = healthRows({ health, netRate, disk });
  return (
    // Narrower than this, the rows' notes wrap line after line: the column goes under the donut instead.
    <div style={{ flex: '1 1 420px', minWidth: 420 }}>
      <h2 style={{ fontSize: 15, fontWeight: 700, marginBottom: 10 }}>System health</h2>
      <div style={{ ...card, overflow: 'hidden' }}>
        {rows.map((row, i) => (
          <HealthRow key={row.key} row={row} values={series[row.key] ?? []} first={i === 0} />
        ))}
        <button
          type="button"
          aria-expanded={boostOpen}
          onClick={() => setBoostOpen((open) => !open)}
          style={{
            width: '100%',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            gap: 8,
            padding: '11px 16px',
            border: 'none',
            borderTop: '1px solid var(--sep)',
            fontSize: 13.5,
            fontWeight: 600,
            cursor: 'pointer',
            background: boostOpen ? 'var(--hover)' : 'var(--accent-fill)',
            color: boostOpen ? 'var(--text-1)' : '#fff',
          }}
        >
          <Icon name={boostOpen ? 'check' : 'menubar'} size={16} />
          {boostOpen ? 'Hide boost options' : 'Boost performance'}
        </button>
      </div>
      {boostOpen ? <MemoryBoost health={health} onChanged={refresh} /> : null}
    </div>
  );
}

