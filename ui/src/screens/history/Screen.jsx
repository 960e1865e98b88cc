// A read-only record of past cleanups, from the history log; `home` (the
// shell's) shortens the audit log's paths.
import { Fragment } from 'react';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { hasPutBack } from '../../platform.js';
import { monoFont, screenSubtitle, screenTitle } from '../../styles.js';
import CleanupCard from './CleanupCard.jsx';
import { PLACE_COLUMN, auditLines, groupCleanups } from './model.js';
import { useHistory } from './useHistory.js';

const auditLog = {
  ...monoFont,
  fontSize: 11.5,
  lineHeight: 1.7,
  background: 'var(--mono-bg)',
  border: '1px solid var(--sep)',
  borderRadius: 12,
  padding: '12px 14px',
  whiteSpace: 'pre',
  overflowX: 'auto',
  userSelect: 'text',
  WebkitUserSelect: 'text',
  cursor: 'text',
  color: 'var(--text-2)',
};

// The place column is as wide as its blanks would make it in a font whose every character
// is one column; the blanks themselves take no room, so a wider character pushes nothing.
const placeCell = { display: 'inline-block', minWidth: `${PLACE_COLUMN}ch` };
const padCell = { display: 'inline-block', width: 0, overflow: 'hidden', verticalAlign: 'bottom' };

function AuditLog({ lines }) {
  return (
    <pre data-testid="audit-log" tabIndex={0} aria-label="Audit log" style={auditLog}>
      {lines.map((line, i) => (
        <Fragment key={i}>
          {i > 0 ? '\n' : ''}
          {line.head}
          {line.place === null ? null : (
            <>
              <span style={placeCell} data-testid="audit-place">
                {line.place}
              </span>
              <span style={padCell}>{line.pad}</span>
            </>
          )}
          {line.tail}
        </Fragment>
      ))}
    </pre>
  );
}

export default function HistoryScreen({ home }) {
  const entries = useHistory();
  const cleanups = groupCleanups(entries);
  return (
    <ScreenFrame>
      <div style={{ maxWidth: 720 }}>
        <h1 style={screenTitle}>History</h1>
        <p style={{ ...screenSubtitle, maxWidth: 560 }}>
          A read-only record of past cleanups: what was freed instantly, and what moved to the Trash. Items in the Trash can
          {hasPutBack() ? ' be put back anytime from Finder' : ' be moved back out anytime'}; safe junk that was freed
          rebuilds on its own.
        </p>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 12, marginTop: 22 }}>
          {cleanups.length === 0 ? (
            <p style={{ fontSize: 13.5, color: 'var(--text-3)' }}>No cleanups yet. Your first one will appear here.</p>
          ) : (
            cleanups.map((c, i) => <CleanupCard key={`${i}:${c.when}`} cleanup={c} />)
          )}
        </div>
        {entries.length > 0 ? (
          <>
            <h2 style={{ fontSize: 15, fontWeight: 600, marginTop: 30, marginBottom: 10 }}>Audit log</h2>
            {/* Scrolls sideways: the arrow keys reach the ends of long lines. */}
            <AuditLog lines={auditLines(entries, home)} />
          </>
        ) : null}
      </div>
    </ScreenFrame>
  );
}
