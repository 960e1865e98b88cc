// Follows a clean while it runs, then turns into its summary.
import { useEffect, useRef } from 'react';
import Icon from '../components/Icon.jsx';
import IconTile from '../components/IconTile.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import { formatBytes, tildePath } from '../format.js';
import { playBlip, playChime } from '../sounds.js';
import { isWaitingForAnother } from '../store/clean.js';
import { monoFont, primaryButton } from '../styles.js';
import { shownPath } from '../wirePath.js';
import { centredColumn, centredPage, ellipsis, totalSize } from './common.js';
import SummaryScreen from './SummaryScreen.jsx';

const ACTIVITY_LINES = 9;

const VERBS = {
  skipped: { mark: '⚠', label: 'skipped', color: 'var(--amber-text)' },
  trashed: { mark: '→', label: 'to Trash', color: 'var(--accent-text)' },
  freed: { mark: '✓', label: 'freed', color: 'var(--green-text)' },
};

// The figures of the progress view. The big figure counts bytes, so the
// percentage does too when the sent sizes are known (a job of this window):
// the share of the sent bytes whose items have been handled. Otherwise it
// counts items. `current` is the request being worked on: the one after the
// last reported, while there is one.
export function progressFigures(events, sent = []) {
  const last = events[events.length - 1];
  const freed = Number(last?.freed_bytes) || 0;
  const trashed = Number(last?.trashed_bytes) || 0;
  const done = Number(last?.done) || 0;
  const total = Number(last?.total) || 0;
  const sentBytes = totalSize(sent);
  let percent;
  if (sentBytes > 0) percent = Math.round((totalSize(events) / sentBytes) * 100);
  else percent = total > 0 ? Math.round((done / total) * 100) : 0;
  percent = Math.max(0, Math.min(100, percent));
  const current = sent.length > 0 && done < sent.length ? sent[done] : null;
  return { freed, trashed, percent, current };
}

function ActivityLine({ record }) {
  const look = VERBS[record.verb] ?? VERBS.freed;
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 8, lineHeight: '20px' }} data-testid="activity-line">
      <span style={{ color: look.color, width: 14, flexShrink: 0, textAlign: 'center' }}>{look.mark}</span>
      <span style={{ flex: 1, ...ellipsis }}>{shownPath(tildePath(String(record.path ?? '')))}</span>
      <span style={{ color: 'var(--text-3)', flexShrink: 0 }}>{formatBytes(record.size)}</span>
      <span style={{ color: look.color, width: 64, flexShrink: 0, textAlign: 'end' }}>{look.label}</span>
    </div>
  );
}

function Progress({ events, sent, waiting }) {
  const { freed, trashed, percent, current } = progressFigures(events, sent);
  const lines = events.slice(-ACTIVITY_LINES);
  return (
    <div style={centredColumn(520)}>
      <div style={{ fontSize: 15, color: 'var(--text-2)' }}>Purging safe space…</div>
      {waiting ? (
        <div style={{ fontSize: 12.5, color: 'var(--text-3)', marginTop: 4 }} data-testid="clean-waiting">
          Waiting for another clean to finish first.
        </div>
      ) : null}
      <div style={{ fontSize: 66, fontWeight: 700, letterSpacing: '-0.03em', marginTop: 6 }} data-testid="clean-amount">
        {formatBytes(freed + trashed)}
      </div>
      <div style={{ fontSize: 13.5, color: 'var(--text-2)', marginTop: 4 }} data-testid="clean-line">
        {`${percent}% · ${formatBytes(freed)} freed · ${formatBytes(trashed)} to Trash`}
      </div>
      <div
        role="progressbar"
        aria-label="Cleaning"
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
      <SectionLabel look="spaced" style={{ alignSelf: 'stretch', textAlign: 'start', marginTop: 30, marginBottom: 8 }}>
        Activity
      </SectionLabel>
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
        {/* The prompt names the item being worked on: one large folder can take a while. */}
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, lineHeight: '20px' }} data-testid="clean-current">
          <span style={{ color: 'var(--green-text)' }}>$</span>
          {current && !waiting ? (
            <span style={{ ...ellipsis, color: 'var(--text-2)' }}>{shownPath(tildePath(String(current.path ?? '')))}</span>
          ) : null}
          <span
            style={{ width: 8, height: 14, flexShrink: 0, background: 'var(--text-2)', animation: 'vl-blink 1s step-end infinite' }}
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

// A start the native side refused: its sentence, unchanged, and the way back.
function Refused({ sentence, onBack }) {
  return (
    <div style={centredColumn(480)} data-testid="clean-refused">
      <IconTile name="warn" size={88} radius={44} iconSize={42} color="var(--amber-text)" background="var(--amber-soft)" />
      <h1 style={{ fontSize: 26, fontWeight: 700, letterSpacing: '-0.02em', marginTop: 22 }}>The clean did not start</h1>
      <p style={{ fontSize: 14.5, color: 'var(--text-2)', marginTop: 10, lineHeight: 1.45 }}>{sentence}</p>
      <p style={{ fontSize: 13, color: 'var(--text-3)', marginTop: 6 }}>Nothing was removed.</p>
      <button type="button" style={{ ...primaryButton, marginTop: 24 }} onClick={onBack}>
        Back
      </button>
    </div>
  );
}

export default function CleaningScreen({ store }) {
  const { s } = store;
  // The store makes the summary the end of this screen's own clean.
  const summary = s.cleanSummary;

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

  let body;
  if (summary) body = <SummaryScreen store={store} summary={summary} />;
  else if (s.cleanError && s.cleanJob === null) body = <Refused sentence={s.cleanError} onBack={() => store.go(s.cleanOrigin)} />;
  else body = <Progress events={s.cleanEvents} sent={s.cleanSent} waiting={isWaitingForAnother(s)} />;
  return <div style={centredPage}>{body}</div>;
}
