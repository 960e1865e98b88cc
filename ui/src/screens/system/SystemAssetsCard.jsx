// What macOS itself is storing: the system's asset folders and what each
// answers to; the small ones behind "Show … smaller items". An empty list
// leaves the card out.
import { useState } from 'react';
import IconTile from '../../components/IconTile.jsx';
import { formatBytes } from '../../format.js';
import { card, grow, linkButton } from '../../styles.js';
import { ellipsis } from '../common.js';
import { LISTED_ASSET_BYTES } from './model.js';

export default function SystemAssetsCard({ assets }) {
  const [expanded, setExpanded] = useState(false);
  if (assets.length === 0) return null;
  const shown = expanded ? assets : assets.filter((a) => a.bytes >= LISTED_ASSET_BYTES);
  const hidden = assets.length - shown.length;
  const sum = assets.reduce((s, a) => s + a.bytes, 0);
  return (
    <section data-testid="assets-card" style={{ ...card, marginTop: 22, overflow: 'hidden' }}>
      <div
        style={{
          display: 'flex',
          justifyContent: 'space-between',
          gap: 12,
          padding: '13px 18px',
          background: 'var(--bg-card-2)',
          fontSize: 14,
          fontWeight: 600,
        }}
      >
        <span>What macOS itself is storing</span>
        <span data-testid="assets-total">{formatBytes(sum)}</span>
      </div>
      <p style={{ padding: '14px 18px 4px', fontSize: 13, color: 'var(--text-2)', lineHeight: 1.5 }}>
        This is usually the biggest unexplained part of System Data. None of it can be removed by Quvel or any other app. macOS
        protects it at a level even an administrator password does not reach. Several of these do shrink, though, once you know
        which switch they answer to.
      </p>
      {shown.map((a, i) => (
        <div key={`${i}:${a.id}`} data-testid="asset-row" style={{ display: 'flex', gap: 12, padding: '12px 18px', alignItems: 'flex-start' }}>
          <IconTile name="info" size={28} radius={8} iconSize={16} color="var(--accent)" background="var(--accent-soft)" />
          <div style={grow}>
            <div style={{ display: 'flex', justifyContent: 'space-between', gap: 12 }}>
              <span style={{ fontSize: 14, fontWeight: 600, ...ellipsis }}>{a.name}</span>
              <span style={{ fontSize: 14, fontWeight: 600, flexShrink: 0 }}>{formatBytes(a.bytes)}</span>
            </div>
            <div style={{ fontSize: 12.3, color: 'var(--text-3)', marginTop: 3, lineHeight: 1.45 }}>{a.action}</div>
          </div>
        </div>
      ))}
      {hidden > 0 ? (
        <button
          type="button"
          onClick={() => setExpanded(true)}
          style={{ ...linkButton, width: '100%', padding: '12px 18px', borderTop: '1px solid var(--sep)', fontWeight: 600 }}
        >
          {`Show ${hidden} smaller ${hidden === 1 ? 'item' : 'items'}`}
        </button>
      ) : null}
    </section>
  );
}
