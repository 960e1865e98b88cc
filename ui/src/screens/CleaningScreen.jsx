// Follows a clean while it runs, then turns into its summary.
import { useEffect, useRef, useState } from 'react';
import Icon from '../components/Icon.jsx';
import { formatBytes, tildePath } from '../format.js';
import { playBlip, playChime } from '../sounds.js';
import { monoFont } from '../styles.js';
import { centredColumn, centredPage, ellipsis } from './common.js';
import SummaryScreen from './SummaryScreen.jsx';

const ACTIVITY_LINES = 9;

const VERBS = {
  skipped: { mark: '⚠', label: 'skipped', color: 'var(--amber-text)' },
  trashed: { mark: '→', label: 'to Trash', color: 'var(--accent)' },
  freed: { mark: '✓', label: 'freed', color: 'var(--green)' },
};

export function progressFigures(events) {
  const last = events[events.length - 1];
  const freed = Number(last?.freed_bytes) || 0;
  const trashed = Number(last?.trashed_bytes) || 0;
  const done = Number(last?.done) || 0;
  const total = Number(last?.total) || 0;
  const percent = total > 0 ? Math.min(100, Math.round((done / total) * 100)) : 0;
  return { freed, trashed, percent };
}

function ActivityLine({ record }) {
  const look = VERBS[record.verb] ?? VERBS.freed;
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 8, lineHeight: '20px' }} data-testid="activity-line">
      <span style={{ color: look.color, width: 14, flexShrink: 0, textAlign: 'center' }}>{look.mark}</span>
      <span style={{ flex: 1, ...ellipsis }}>{tildePath(String(record.path ?? ''))}</span>
      <span style={{ color: 'var(--text-3)', flexShrink: 0 }}>{formatBytes(record.size)}</span>
      <span style={{ color: look.color, width: 64, flexShrink: 0, textAlign: 'end' }}>{look.label}</span>
    </div>
  );
}

function Progress({ events }) {
  const { freed, trashed, percent } = progressFigures(events);
  const lines = events.slice(-ACTIVITY_LINES);
  return (
    <div style={centredColumn(520)}>
      <div style={{ fontSize: 15, color: 'var(--text-2)' }}>Purging safe space…</div>
      <div style={{ fontSize: 66, fontWeight: 700, letterSpacing: '-0.03em', marginTop: 6 }} data-testid="clean-amount">
        {formatBytes(freed + trashed)}
      </div>
      <div style={{ fontSize: 13.5, color: 'var(--text-2)', marginTop: 4 }} data-testid="clean-line">
        {`${percent}% · ${formatBytes(freed)} freed · ${formatBytes(trashed)} to Trash`}
      </div>
      <div
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        style={{ width: '100%', maxWidth: 380, height: 8, borderRadius: 4, background: 'var(--track)', marginTop: 18, overflow: 'hidden' }}
      >
        <div
          style={{
            width: `${percent}%`,
            height: '100%',
            borderRadius: 4,
            background: 'linear-gradient(90deg, var(--accent), var(--green))',
            transition: 'width 0.12s linear',
          }}
        />
      </div>
      <div
        style={{
          alignSelf: 'stretch',
          textAlign: 'start',
          fontSize: 11,
          fontWeight: 600,
          letterSpacing: '0.06em',
          textTransform: 'uppercase',
          color: 'var(--text-3)',
          marginTop: 30,
          marginBottom: 8,
        }}
      >
        Activity
      </div>
      <div
        data-testid="activity"
        style={{
          ...monoFont,
          alignSelf: 'stretch',
          height: 200,
          fontSize: 11.5,
          background: 'var(--mono-bg)',
          border: '1px solid var(--sep)',
          borderRadius: 12,
          padding: '10px 14px',
          textAlign: 'start',
          display: 'flex',
          flexDirection: 'column',
          justifyContent: 'flex-end',
          overflow: 'hidden',
        }}
      >
        {lines.map((record, i) => (
          <ActivityLine key={events.length - lines.length + i} record={record} />
        ))}
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, lineHeight: '20px' }}>
          <span style={{ color: 'var(--green)' }}>$</span>
          <span
            style={{ width: 8, height: 14, background: 'var(--text-2)', animation: 'vl-blink 1s step-end infinite' }}
            aria-hidden="true"
          />
        </div>
      </div>
      <div
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          marginTop: 20,
          padding: '8px 14px',
          borderRadius: 20,
          background: 'var(--green-soft)',
          color: 'var(--green-text)',
          fontSize: 12.5,
        }}
      >
        <Icon name="check" size={15} />
        Safe junk is freed instantly; anything reversible goes to the Trash.
      </div>
    </div>
  );
}

export default function CleaningScreen({ store }) {
  const { s } = store;
  // The first end record received while shown becomes the summary; a second
  // clean ending meanwhile (the panel's quick clean) does not replace it.
  // A clean started from here again (the store empties the summary) starts over.
  const [summary, setSummary] = useState(null);
  if (summary === null && s.cleanSummary) setSummary(s.cleanSummary);
  else if (summary !== null && s.cleanSummary === null) setSummary(null);

  const sounded = useRef(0);
  const chimed = useRef(false);
  const count = s.cleanEvents.length;
  // Records that arrive together between two renders give one tick.
  useEffect(() => {
    if (count > sounded.current) playBlip();
    sounded.current = count;
  }, [count]);
  useEffect(() => {
    if (summary === null) chimed.current = false;
    else if (!chimed.current) {
      chimed.current = true;
      playChime();
    }
  }, [summary]);

  return (
    <div style={centredPage}>
      {summary ? <SummaryScreen store={store} summary={summary} /> : <Progress events={s.cleanEvents} />}
    </div>
  );
}
