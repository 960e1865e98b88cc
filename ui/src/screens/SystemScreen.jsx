// System Data, decoded: what the last scan found regrouped by what the user
// can do about it (free safely, decide, keep), the storage macOS keeps for its
// own assets, and the swap notice. Nothing here measures the disk itself.
import { useState } from 'react';
import { api } from '../api.js';
import HelpPopover from '../components/HelpPopover.jsx';
import Icon from '../components/Icon.jsx';
import SwapBanner from '../components/SwapBanner.jsx';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { formatBytes } from '../format.js';
import { card, linkButton, primaryButton, screenTitle, secondaryButton } from '../styles.js';
import { dot, ellipsis } from './common.js';
import { SAFE_CATEGORIES, SystemDataList, systemDataRows, systemFigures } from './systemData.jsx';

export { SAFE_CATEGORIES, SYSTEM_TIER_COLORS, SystemDataList, systemDataRows, systemFigures } from './systemData.jsx';

const LISTED_ASSET_BYTES = 100_000_000;

// This screen's help is set a little larger, on the card look of its page.
const helpLook = { border: '1px solid var(--sep)', boxShadow: 'var(--shadow)', fontSize: 13, color: 'inherit' };

function Figure({ label, value, line, color = 'var(--text-3)', dotColor }) {
  return (
    <div data-testid="figure" style={{ ...card, flex: '1 1 130px', minWidth: 130, padding: '14px 16px' }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 12, fontWeight: 600, color }}>
        {dotColor ? <span style={dot(7, dotColor)} /> : null}
        {label}
      </div>
      <div data-testid="figure-value" style={{ fontSize: 26, fontWeight: 700, marginTop: 6, letterSpacing: '-0.01em' }}>
        {formatBytes(value)}
      </div>
      <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 4, lineHeight: 1.4 }}>{line}</div>
    </div>
  );
}

export function SystemAssetsCard() {
  // An empty list, or a failure, leaves the card out.
  const assets = useLatestAnswer(() => api.systemAssets()).value;
  const [expanded, setExpanded] = useState(false);
  const list = assets ?? [];
  if (list.length === 0) return null;
  const shown = expanded ? list : list.filter((a) => (Number(a.bytes) || 0) >= LISTED_ASSET_BYTES);
  const hidden = list.length - shown.length;
  const sum = list.reduce((s, a) => s + (Number(a.bytes) || 0), 0);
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
          <span
            style={{
              width: 28,
              height: 28,
              borderRadius: 8,
              background: 'var(--accent-soft)',
              color: 'var(--accent)',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              flexShrink: 0,
            }}
          >
            <Icon name="info" size={16} />
          </span>
          <div style={{ flex: 1, minWidth: 0 }}>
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

export default function SystemScreen({ store, onClean }) {
  // Asked once per visit; a failure leaves the line empty and the notice out.
  const device = useLatestAnswer(() => api.deviceInfo()).value;
  const swap = useLatestAnswer(() => api.swapInfo()).value;
  const rows = systemDataRows(store);
  const { found, safe, decide, offLimits } = systemFigures(rows, store.itemsFor([...SAFE_CATEGORIES]));
  const cleanSafe = () => onClean([...SAFE_CATEGORIES]);
  const review = (row) => (row.id === 'ai-models' ? store.go('aimodels') : store.goReview(row.id));
  const noSafe = store.itemsFor([...SAFE_CATEGORIES]).length === 0;

  return (
    <div style={{ padding: '40px 52px 44px', animation: 'vl-fade 0.3s ease-out' }}>
      <div style={{ maxWidth: 760 }}>
        <div style={{ position: 'relative', display: 'flex', alignItems: 'center', gap: 12 }}>
          <h1 style={{ ...screenTitle, fontSize: 32 }}>System Data, decoded</h1>
          <HelpPopover size="large" labelled={false} style={helpLook}>
            macOS hides a lot of storage under &quot;System Data.&quot; This breaks it down so you can see and safely clean the
            parts that are just leftovers.
          </HelpPopover>
        </div>
        <p style={{ fontSize: 15, color: 'var(--text-2)', maxWidth: 600, marginTop: 10, lineHeight: 1.5 }}>
          macOS puts everything it cannot label into &quot;System Data&quot; and does not say what is in there. This is what
          Quvel found on this Mac, sorted by what you can do about it.
        </p>
        <p data-testid="device-line" style={{ fontSize: 12.5, color: 'var(--text-3)', marginTop: 8, minHeight: '1.2em' }}>
          {device ? `macOS ${device.macos ?? ''} · ${device.model ?? ''}` : ''}
        </p>
        <SwapBanner swap={swap} style={{ marginTop: 20, maxWidth: 640 }} />
        <div style={{ display: 'flex', gap: 12, flexWrap: 'wrap', marginTop: 22 }}>
          <Figure label="Found" value={found} line="the three figures below, added up" />
          <Figure
            label="Safe to free"
            value={safe}
            line="caches and logs. They come back on their own"
            color="var(--green-text)"
            dotColor="var(--green)"
          />
          <Figure
            label="Yours to decide"
            value={decide}
            line="you pick what goes, and it goes to the Trash"
            color="var(--amber-text)"
            dotColor="var(--amber)"
          />
          <Figure
            label="Off limits"
            value={offLimits}
            line="mail, messages, app data. Quvel will not touch these"
            color="var(--indigo-text)"
            dotColor="#5e5ce6"
          />
        </div>
        <SystemDataList list={rows} total={found} onReview={review} onCleanSafe={noSafe ? null : cleanSafe} />
        <SystemAssetsCard />
        <div style={{ display: 'flex', gap: 12, marginTop: 26, flexWrap: 'wrap' }}>
          <button
            type="button"
            disabled={noSafe}
            onClick={cleanSafe}
            style={noSafe ? { ...primaryButton, opacity: 0.5, cursor: 'default' } : primaryButton}
          >
            {`Free ${formatBytes(safe)} safely`}
          </button>
          <button type="button" style={secondaryButton} onClick={() => store.go('review')}>
            Review the rest →
          </button>
        </div>
      </div>
    </div>
  );
}
