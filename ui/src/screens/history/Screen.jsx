// A read-only record of past cleanups, from the history log; `home` (the
// shell's) shortens the audit log's paths.
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { hasPutBack } from '../../platform.js';
import { monoFont, screenSubtitle, screenTitle } from '../../styles.js';
import CleanupCard from './CleanupCard.jsx';
import { auditText, groupCleanups } from './model.js';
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
            <pre data-testid="audit-log" tabIndex={0} aria-label="Audit log" style={auditLog}>
              {auditText(entries, home)}
            </pre>
          </>
        ) : null}
      </div>
    </ScreenFrame>
  );
}
