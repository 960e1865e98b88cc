// The overview: where the last scan stands with the one-click clean, the swap
// and recent-clean notices, the start-up disk by kind of data, five live health
// figures with their trend lines and the memory boost, and facts about the Mac.
import { useEffect, useRef, useState } from 'react';
import { api, subscribeAll } from '../api.js';
import Icon from '../components/Icon.jsx';
import SwapBanner from '../components/SwapBanner.jsx';
import { useHealthPoll } from '../components/useHealthPoll.js';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { formatBytes, timeAgo } from '../format.js';
import { describeRemoval } from '../removals.js';
import { oneClickCategories } from '../store/categories.js';
import { useStoredSettings } from '../store/useStore.js';
import { card, filled, smallButton } from '../styles.js';
import { dot, ellipsis, ignore, totalSize } from './common.js';
import { RECENT_CLEAN_MS } from './overview.js';
import { HealthColumn, StorageDonut } from './overviewParts.jsx';
import { hasPutBack } from '../platform.js';

export { StorageDonut, centreSize } from './overviewParts.jsx';

const visuallyHidden = {
  position: 'absolute',
  width: 1,
  height: 1,
  overflow: 'hidden',
  clip: 'rect(0 0 0 0)',
  whiteSpace: 'nowrap',
};

const filledButton = (off) => ({
  display: 'inline-flex',
  alignItems: 'center',
  gap: 8,
  padding: '11px 20px',
  borderRadius: 11,
  fontSize: 14,
  fontWeight: 600,
  ...filled(!off),
  boxShadow: off ? 'none' : '0 8px 22px -6px var(--accent-soft)',
});

const outlinedButton = { ...smallButton, padding: '10px 18px', borderRadius: 11, fontSize: 13.5 };

// Every visit measures the breakdown afresh, asked only once the event is
// subscribed; a measurement an earlier visit started counts too.
function useBreakdown() {
  const [breakdown, setBreakdown] = useState(null);
  const started = useRef(false);
  useEffect(() => {
    let live = true;
    const cleanup = subscribeAll([
      api.onBreakdown((b) => {
        if (live && b && typeof b === 'object') setBreakdown(b);
      }),
    ]);
    cleanup.ready.then(() => {
      if (!live || started.current) return;
      started.current = true;
      api.startBreakdown().catch(ignore);
    });
    return () => {
      live = false;
      cleanup();
    };
  }, []);
  return breakdown;
}

function StatusCard({ store, amount, ids, onClean }) {
  const { s } = store;
  const scanned = s.scanDoneAt != null;
  // `amount` is null until the settings say whether the Trash is part of the clean: a
  // scan that found only Trash items must not read as tidy in the meantime.
  const known = amount !== null;
  let sentence;
  if (!known) {
    sentence = '\u00a0';
  } else if (s.cleanedSinceScan) {
    sentence = `You now have ${formatBytes(s.disk.free_bytes)} free. Scan again whenever you want to see what has built up since.`;
  } else if (amount === 0) {
    sentence = 'Nothing safe to clean right now. Your Mac is already tidy.';
  } else {
    sentence = `Frees space on your disk: caches and logs your apps rebuild instantly. Anything riskier moves to the Trash, ${
      hasPutBack() ? 'where Finder can put it back.' : 'where you can take it back out.'
    }`;
  }
  const none = !known || amount === 0;
  return (
    <section
      data-testid="status-card"
      style={{ ...card, padding: '22px 24px', display: 'flex', gap: 18, alignItems: 'flex-start', flexWrap: 'wrap' }}
    >
      <div style={{ flex: '1 1 420px', minWidth: 0 }}>
        <span
          data-testid="scan-pill"
          style={{
            display: 'inline-flex',
            alignItems: 'center',
            gap: 7,
            padding: '4px 11px',
            borderRadius: 20,
            background: 'var(--green-soft)',
            color: 'var(--green-text)',
            fontSize: 12,
            fontWeight: 600,
          }}
        >
          <span style={dot(6, 'var(--green)')} />
          {scanned ? `Scan complete · ${timeAgo(s.scanDoneAt)}` : 'Scanning…'}
        </span>
        <p data-testid="status-line" style={{ fontSize: 15, lineHeight: 1.5, color: 'var(--text-1)', marginTop: 12, maxWidth: 560 }}>
          {sentence}
        </p>
        <div style={{ display: 'flex', gap: 10, marginTop: 16, flexWrap: 'wrap' }}>
          {s.cleanedSinceScan ? (
            <button type="button" style={filledButton(false)} onClick={() => store.startScan()}>
              <span aria-hidden="true">↻</span> Scan again
            </button>
          ) : (
            <>
              <button type="button" disabled={none} style={filledButton(none)} onClick={() => onClean(ids)}>
                <Icon name="logo" size={16} />
                {none ? 'Clean now' : `Clean now · ${formatBytes(amount)} of disk`}
              </button>
              <button type="button" style={outlinedButton} onClick={() => store.startScan()}>
                <span aria-hidden="true">↻</span> Rescan
              </button>
            </>
          )}
        </div>
      </div>
      <button type="button" style={{ ...outlinedButton, marginInlineStart: 'auto' }} onClick={() => store.go('review')}>
        Review every item first →
      </button>
    </section>
  );
}

// The last clean this window started (the store keeps no other's figures here),
// named by its job, and worded by how its items went.
function RecentClean({ s }) {
  const freed = Number(s.lastFreedBytes) || 0;
  const trashed = Number(s.lastTrashedBytes) || 0;
  if (freed + trashed <= 0 || Date.now() - s.lastCleanedAt >= RECENT_CLEAN_MS) return null;
  const permanent = Math.min(freed, Number(s.lastRemoval?.permanent) || 0);
  const { notice } = describeRemoval({ rebuilds: freed - permanent, permanent, trashed }, { age: timeAgo(s.lastCleanedAt) });
  return (
    <div
      role="status"
      data-testid="recent-clean"
      data-job={s.lastCleanJob ?? undefined}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        marginTop: 14,
        padding: '12px 16px',
        borderRadius: 12,
        background: 'var(--green-soft)',
        color: 'var(--green-text)',
        fontSize: 13.5,
        fontWeight: 500,
      }}
    >
      <Icon name="check" size={16} />
      <span>{notice}</span>
    </div>
  );
}

const ABOUT_ROWS = [
  ['macOS', 'macos'],
  ['Chip', 'chip'],
  ['Memory', 'memory'],
  ['Model', 'model'],
  ['Serial', 'serial'],
];

function AboutMac({ device }) {
  return (
    <section style={{ marginTop: 26 }}>
      <h2 style={{ fontSize: 15, fontWeight: 700, marginBottom: 10 }}>About this Mac</h2>
      <div style={{ ...card, overflow: 'hidden' }}>
        {ABOUT_ROWS.map(([label, key], i) => {
          const value = typeof device?.[key] === 'string' && device[key] !== '' ? device[key] : '—';
          return (
            <div
              key={key}
              data-testid="about-row"
              style={{
                display: 'flex',
                gap: 16,
                padding: '11px 16px',
                borderTop: i === 0 ? 'none' : '1px solid var(--sep)',
                fontSize: 13.5,
              }}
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

export default function HomeScreen({ store, onClean }) {
  const { s } = store;
  const { health, netRate, series, refresh } = useHealthPoll();
  // One answer each per visit; a failure leaves it absent.
  const device = useLatestAnswer(() => api.deviceInfo()).value;
  const { settings, known: settingsKnown } = useStoredSettings(store);
  const breakdown = useBreakdown();
  const swap = useLatestAnswer(() => api.swapInfo()).value;

  const autoEmptyDays = settings && Number.isInteger(settings.auto_empty_days) ? settings.auto_empty_days : undefined;
  const ids = oneClickCategories(autoEmptyDays);
  const amount = settingsKnown ? totalSize(store.itemsFor(ids)) : null;

  return (
    <div style={{ padding: '32px 44px 48px', animation: 'vl-fade 0.3s ease-out' }}>
      <div style={{ maxWidth: 980, margin: '0 auto' }}>
        <h1 style={visuallyHidden}>Overview</h1>
        <StatusCard store={store} amount={amount} ids={ids} onClean={onClean} />
        <SwapBanner swap={swap} style={{ marginTop: 14 }} />
        <RecentClean s={s} />
        <div style={{ display: 'flex', gap: 20, marginTop: 22, flexWrap: 'wrap', alignItems: 'flex-start' }}>
          <StorageDonut disk={s.disk} breakdown={breakdown} />
          <HealthColumn health={health} netRate={netRate} series={series} disk={s.disk} refresh={refresh} />
        </div>
        <AboutMac device={device} />
        <p
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: 8,
            marginTop: 22,
            fontSize: 12.5,
            color: 'var(--text-3)',
            lineHeight: 1.45,
          }}
        >
          <Icon name="info" size={15} />
          Quvel is a cleaner, not an antivirus. macOS already includes XProtect &amp; Gatekeeper. Nothing is ever deleted
          without your say-so.
        </p>
      </div>
    </div>
  );
}
