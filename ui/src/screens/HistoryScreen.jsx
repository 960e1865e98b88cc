// A read-only record of past cleanups, from the history log.
import { api } from '../api.js';
import { useLatestAnswer } from '../components/useLatestAnswer.js';
import { formatDateTime } from '../format.js';
import { describeRemoval } from '../removals.js';
import { card, monoFont, screenSubtitle, screenTitle } from '../styles.js';
import { dot, pageFrame } from './common.js';
import { AUDIT_LINES, formatLogLine, groupCleanups } from './history.js';
import { hasPutBack } from '../platform.js';

// A cleanup's three lines, worded by how its items went.
export function cleanupLines(cleanup) {
  const { headline, detail, historyNote } = describeRemoval(cleanup, { skipped: cleanup.skipped });
  return { headline, detail, note: historyNote };
}

function CleanupCard({ cleanup }) {
  const { headline, detail, note } = cleanupLines(cleanup);
  const inTrash = cleanup.trashed > 0;
  return (
    <div style={{ ...card, padding: '16px 18px' }} data-testid="cleanup">
      <div style={{ display: 'flex', alignItems: 'baseline', gap: 12 }}>
        <span style={{ fontSize: 15, fontWeight: 600, flex: 1 }}>{formatDateTime(cleanup.when)}</span>
        <span style={{ color: 'var(--green-text)', fontWeight: 700, fontSize: 15 }}>{headline}</span>
      </div>
      <div style={{ fontSize: 13, color: 'var(--text-2)', marginTop: 6 }}>{detail}</div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 7, marginTop: 8, fontSize: 12, color: 'var(--text-3)' }}>
        <span style={dot(7, inTrash ? 'var(--green)' : 'var(--text-3)')} data-testid="cleanup-dot" />
        {note}
      </div>
    </div>
  );
}

export default function HistoryScreen() {
  // Read once per visit; the log is not followed while shown.
  const answer = useLatestAnswer(() => api.readHistory());
  const entries = answer.value ?? [];
  const cleanups = groupCleanups(entries);
  const audit = entries.slice(-AUDIT_LINES).map(formatLogLine).join('\n');

  return (
    <div style={pageFrame}>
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
            <pre
              data-testid="audit-log"
              tabIndex={0}
              aria-label="Audit log"
              style={{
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
              }}
            >
              {audit}
            </pre>
          </>
        ) : null}
      </div>
    </div>
  );
}
