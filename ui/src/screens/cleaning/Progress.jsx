// A clean while it runs: the bytes won so far (within a long item too), the
// share done, the last records and the item being worked on, with what of it
// went so far.
import Icon from '../../components/Icon.jsx';
import SectionLabel from '../../components/SectionLabel.jsx';
import { formatBytes, formatNumber, tildePath } from '../../format.js';
import { monoFont, row, toned, type } from '../../styles.js';
import { shownPath } from '../../wirePath.js';
import { centredColumn, ellipsis, plural } from '../common.js';
import { recordBytes } from '../../removals.js';
import { ACTIVITY_LINES, VERBS, progressFigures } from './model.js';

const line = { ...row(8), lineHeight: '20px' };

const activity = {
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
};

function ActivityLine({ record }) {
  const look = VERBS[record.verb] ?? VERBS.freed;
  return (
    <div style={line} data-testid="activity-line">
      <span style={{ color: look.color, width: 14, flexShrink: 0, textAlign: 'center' }}>{look.mark}</span>
      <span style={{ flex: 1, ...ellipsis }}>{shownPath(tildePath(record.path))}</span>
      <span style={{ color: 'var(--text-3)', flexShrink: 0 }}>{formatBytes(recordBytes(record))}</span>
      <span style={{ color: look.color, width: 64, flexShrink: 0, textAlign: 'end' }}>{look.label}</span>
    </div>
  );
}

// What of the item at hand went so far.
function Going({ going }) {
  return (
    <span style={{ color: 'var(--text-3)', flexShrink: 0 }} data-testid="clean-going">
      {`${formatBytes(going.bytes)} · ${formatNumber(going.entries, 0)} item${plural(going.entries)} so far`}
    </span>
  );
}

export default function Progress({ events, sent, working, waiting }) {
  const { freed, trashed, percent, current, going } = progressFigures(events, sent, working);
  const lines = events.slice(-ACTIVITY_LINES);
  return (
    <div style={centredColumn(520)}>
      <div style={{ fontSize: 15, color: 'var(--text-2)' }}>Purging safe space…</div>
      {waiting ? (
        <div style={{ ...type.label, marginTop: 4 }} data-testid="clean-waiting">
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
      <div data-testid="activity" style={activity}>
        {lines.map((record, i) => (
          <ActivityLine key={events.length - lines.length + i} record={record} />
        ))}
        {/* The prompt names the item being worked on: one large folder can take a while. */}
        <div style={line} data-testid="clean-current">
          <span style={{ color: 'var(--green-text)' }}>$</span>
          {current && !waiting ? <span style={{ ...ellipsis, color: 'var(--text-2)' }}>{shownPath(tildePath(current.path))}</span> : null}
          {going && !waiting ? <Going going={going} /> : null}
          <span
            style={{ width: 8, height: 14, flexShrink: 0, background: 'var(--text-2)', animation: 'vl-blink 1s step-end infinite' }}
            aria-hidden="true"
          />
        </div>
      </div>
      <div style={{ ...row(8), ...toned('green'), marginTop: 20, padding: '8px 14px', borderRadius: 20, fontSize: 12.5 }}>
        <Icon name="check" size={15} />
        Safe junk is freed instantly; anything reversible goes to the Trash.
      </div>
    </div>
  );
}
