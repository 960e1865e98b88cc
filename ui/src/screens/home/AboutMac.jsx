// Facts about the Mac from the device figures, a dash for what is not known.
import { card } from '../../styles.js';
import { ellipsis } from '../common.js';
import { ABOUT_ROWS } from './model.js';

export default function AboutMac({ device }) {
  return (
    <section style={{ marginTop: 26 }}>
      <h2 style={{ fontSize: 15, fontWeight: 700, marginBottom: 10 }}>About this Mac</h2>
      <div style={{ ...card, overflow: 'hidden' }}>
        {ABOUT_ROWS.map(([label, key], i) => {
          const value = device?.[key] || '—';
          return (
            <div
              key={key}
              data-testid="about-row"
              style={{ display: 'flex', gap: 16, padding: '11px 16px', borderTop: i === 0 ? 'none' : '1px solid var(--sep)', fontSize: 13.5 }}
            >
              <span style={{ width: 90, flexShrink: 0, color: 'var(--text-2)' }}>{label}</span>
              <span title={value} style={{ flex: 1, fontWeight: 500, textAlign: 'end', ...ellipsis }}>
                {value}
              </span>
            </div>
          );
        })}
      </div>
    </section>
  );
}
