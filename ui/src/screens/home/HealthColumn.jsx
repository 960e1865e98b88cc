// The overview's five live health rows with their trend lines, and the
// memory boost that opens under them.
import { useState } from 'react';
import Icon from '../../components/Icon.jsx';
import MemoryBoost from '../../components/MemoryBoost.jsx';
import Sparkline from '../../components/Sparkline.jsx';
import { card, centred, grow, inkOf, listRow, type } from '../../styles.js';
import { dot } from '../common.js';
import { healthRows } from './model.js';

function HealthRow({ row, values, first }) {
  return (
    <div data-testid={`health-${row.key}`} style={listRow(first, '12px 16px')}>
      <span style={dot(8, row.color)} />
      <div style={grow}>
        <div style={{ fontSize: 13.5, fontWeight: 600 }}>{row.label}</div>
        <div data-testid="health-note" style={{ ...type.note, marginTop: 2, lineHeight: 1.4 }}>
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

export default function HealthColumn({ health, netRate, series, disk, refresh }) {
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
            ...centred,
            width: '100%',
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

